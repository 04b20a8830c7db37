/*
 * Decides whether a player is asked to keep the account and remembers which screen waits behind
 * that question. The CheckAccountStateFrom... methods differ only in the prompt they show: each
 * stores the waiting object in `activateOnComplete`, then either shows it at once or shows its
 * prompt. The player's choice leads to the sign-up popup or the Facebook login, and
 * ActivatePausedObjectOnComplete finally shows the stored object. Account flags are read from
 * PlayfabManager at every check, so nothing about the sign-in is cached here.
 */
#include "game/profile/account_upgrade_screen.hpp"

#include "engine/log.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/services/internet_check.hpp"

namespace game {

// The reference turns false once the component is gone, which leads to a new search instead of a
// stale pointer. Without a current world the result is null and the next call tries again.
AccountUpgradeScreen* AccountUpgradeScreen::Instance() {
    static eng::Ref<AccountUpgradeScreen> found;
    if (!found) {
        eng::World* w = eng::World::currentOrNull();
        if (w) found = eng::Ref<AccountUpgradeScreen>(w->FindObjectOfType<AccountUpgradeScreen>(true));
    }
    return found.get();
}

void AccountUpgradeScreen::Start() {
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(false);
}

// Without a manager the account counts as not kept, so checkAccountState shows the prompt in that
// case.
bool AccountUpgradeScreen::keptAccount() const {
    const PlayfabManager* p = PlayfabManager::Instance();
    return p && (p->isLoggedInWithEmail || p->isLoggedInWithFacebook);
}

bool AccountUpgradeScreen::ShouldUpgradeAccount() {
    const PlayfabManager* p = PlayfabManager::Instance();
    return p && p->isDeviceAuth && !keptAccount();
}

// The object is stored before the branch because ActivatePausedObjectOnComplete reads it from the
// field. A later check replaces the one stored here, so one screen at most is waiting.
void AccountUpgradeScreen::checkAccountState(eng::Ref<eng::Object> objToActivateAfter, eng::Object* prompt) {
    activateOnComplete = objToActivateAfter;
    if (keptAccount()) ActivatePausedObjectOnComplete();
    else eng::SetActiveSelf(prompt, true);
}

void AccountUpgradeScreen::CheckAccountStateFromHouseSale(eng::Ref<eng::Object> objToActivateAfter) {
    checkAccountState(objToActivateAfter, saveAccPrompt.get());
}

void AccountUpgradeScreen::CheckAccountStateFromAccount(eng::Ref<eng::Object> objToActivateAfter) {
    checkAccountState(objToActivateAfter, accountAccPrompt.get());
}

void AccountUpgradeScreen::CheckAccountStateFromLeaderboard(eng::Ref<eng::Object> objToActivateAfter) {
    checkAccountState(objToActivateAfter, leaderBoardAccPrompt.get());
}

// Does nothing unless the player signed in by device. The argument shows only while the account is
// not kept; otherwise the object stored by an earlier check is shown.
void AccountUpgradeScreen::CheckAccountStateAndProcess(eng::Ref<eng::Object> objToActivate) {
    const PlayfabManager* p = PlayfabManager::Instance();
    if (!p || !p->isDeviceAuth) return;
    if (keptAccount()) ActivatePausedObjectOnComplete();
    else eng::SetActiveSelf(objToActivate.get(), true);
}

void AccountUpgradeScreen::ActivatePausedObjectOnComplete() { eng::SetActiveSelf(activateOnComplete.get(), true); }

void AccountUpgradeScreen::SignInWithEmail() {
    eng::Log::debug("Signing UP with email");
    eng::SetActiveSelf(signUpPopup.get(), true);
}

// The connection check may answer later, so both this screen and the manager are looked at inside
// the callback. The indicator goes up before the login starts; the other way round, a quick answer
// could hide it first and leave it showing.
void AccountUpgradeScreen::SignInWithFacebook() {
    eng::Log::debug("Signing UP with facebook");
    eng::Ref<AccountUpgradeScreen> self(this);
    InternetCheck::WhenConnected([self] {
        PlayfabManager* p = PlayfabManager::Instance();
        if (!self || !p) return;
        eng::SetActiveSelf(self->fbConnecting.get(), true);
        p->LoginWithFacebook(true);
    });
}

// Leaves the waiting screen hidden: FBSuccessPopup shows it when the player closes the success
// panel.
void AccountUpgradeScreen::ShowLinkSuccess(const std::string& playerName) {
    eng::SetActiveSelf(fbConnecting.get(), false);
    eng::SetActiveSelf(fbSuccess.get(), true);
    if (playerNameField) playerNameField->text = playerName;
}

void AccountUpgradeScreen::describe(eng::Describe<AccountUpgradeScreen>& d) {
    d.field("saveAccPrompt", &AccountUpgradeScreen::saveAccPrompt);
    d.field("accountAccPrompt", &AccountUpgradeScreen::accountAccPrompt);
    d.field("leaderBoardAccPrompt", &AccountUpgradeScreen::leaderBoardAccPrompt);
    d.field("signUpPopup", &AccountUpgradeScreen::signUpPopup);
    d.field("fbConnecting", &AccountUpgradeScreen::fbConnecting);
    d.field("fbSuccess", &AccountUpgradeScreen::fbSuccess);
    d.field("playerNameField", &AccountUpgradeScreen::playerNameField);
    // Set by a check during play, so it is kept out of the stored fields.
    d.field("activateOnComplete", &AccountUpgradeScreen::activateOnComplete).notStored();
    d.method("ShouldUpgradeAccount", &AccountUpgradeScreen::ShouldUpgradeAccount);
    d.method("CheckAccountStateFromHouseSale", &AccountUpgradeScreen::CheckAccountStateFromHouseSale);
    d.method("CheckAccountStateFromAccount", &AccountUpgradeScreen::CheckAccountStateFromAccount);
    d.method("CheckAccountStateFromLeaderboard", &AccountUpgradeScreen::CheckAccountStateFromLeaderboard);
    d.method("CheckAccountStateAndProcess", &AccountUpgradeScreen::CheckAccountStateAndProcess);
    d.method("ActivatePausedObjectOnComplete", &AccountUpgradeScreen::ActivatePausedObjectOnComplete);
    d.method("SignInWithEmail", &AccountUpgradeScreen::SignInWithEmail);
    d.method("SignInWithFacebook", &AccountUpgradeScreen::SignInWithFacebook);
    d.method("ShowLinkSuccess", &AccountUpgradeScreen::ShowLinkSuccess);
}

ENG_COMPONENT(AccountUpgradeScreen);

}  // namespace game
