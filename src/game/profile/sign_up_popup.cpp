/*
 * Checks the entries for a new e-mail sign-in, sends them to the backend manager and shows why a
 * registration was refused. The name and password handlers store an empty string for an entry that
 * is too short, and Submit takes empty to mean not acceptable, so both sides depend on that
 * convention. Submit's callbacks lead to onRegistered, which keeps the credentials and moves the
 * game on, or to onRefused, which picks the reaction to the error code.
 */
#include "game/profile/sign_up_popup.hpp"

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "game/profile/account_upgrade_screen.hpp"
#include "game/profile/login_screen.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/services/internet_check.hpp"
#include "engine/anim/animator.hpp"
#include "game/ui/closing_script.hpp"
#include "platform/secure_store/secure_store.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {
namespace {

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. For "é",
// bytes C3 A9, the mask gives C0 and 80, so only the first byte counts and the result is 1, where
// size() gives 2.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void SignUpPopup::OnEnteredUserName(const std::string& _userName) {
    // The limit itself is still refused: an entry passes from kShortestRefused + 1 characters up.
    const bool tooShort = characters(_userName) <= kShortestRefused;
    eng::SetActiveSelf(usernameShortErrorVisual.get(), tooShort);
    // A refused entry also drops an earlier good one, so what is submitted is what is shown.
    userName = tooShort ? "" : _userName;
}

void SignUpPopup::OnEnteredEmail(const std::string& _email) { email = _email; }

void SignUpPopup::OnEnteredPassword(const std::string& _password) {
    const bool tooShort = characters(_password) <= kShortestRefused;
    eng::SetActiveSelf(passwordErrorVisual.get(), tooShort);
    password = tooShort ? "" : _password;
}

void SignUpPopup::Submit() {
    // Gathers the refusals instead of leaving at the first, so a player who left name and e-mail
    // blank sees both errors at once.
    bool refused = false;
    if (userName.empty()) {
        eng::SetActiveSelf(usernameShortErrorVisual.get(), true);
        refused = true;
    }
    if (password.empty()) {
        eng::SetActiveSelf(passwordErrorVisual.get(), true);
        refused = true;
    }
    // Only emptiness is tested here; an address the backend rejects as InvalidParameters gets the
    // same visual in onRefused.
    if (email.empty()) {
        eng::SetActiveSelf(emailInvalidErrorVisuals.get(), true);
        refused = true;
    }
    PlayfabManager* p = PlayfabManager::Instance();
    if (refused || !p) return;
    eng::SetActiveSelf(ConnectingPopup.get(), true);
    // Both callbacks test this reference before use; the error is logged even when the popup is
    // gone.
    eng::Ref<SignUpPopup> self(this);
    p->SignUpWithEmail(
        userName, email, password,
        [self](const eng::Json&) {
            if (self) self->onRegistered();
        },
        [self](const plat::BackendError& e) {
            eng::Log::error(PlayfabManager::ErrorText(e));
            if (self) self->onRefused(e.code);
        });
}

void SignUpPopup::onRegistered() {
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(false);
    eng::Prefs::SetString("Email", email);
    eng::Prefs::SetString("Username", userName);
    if (auto* store = world().service<plat::SecureStore>()) store->set("Password", password);
    FadeOutPopup(*this, ConnectingPopup.get());
    ClosePopup();
    // Set before the two screens below are called, so the player is already marked as signed in by
    // e-mail when they run.
    if (PlayfabManager* p = PlayfabManager::Instance()) p->isLoggedInWithEmail = true;
    if (AccountUpgradeScreen* upgrade = AccountUpgradeScreen::Instance()) upgrade->ActivatePausedObjectOnComplete();
    // Registered on the sign-in screen of the first scene: on to the loading.
    if (LoginScreen* login = LoginScreen::Instance(); login && login->isActiveAndEnabled()) login->FBSuccessAuto();
}

void SignUpPopup::onRefused(int code) {
    switch (code) {
        // This case and the next concern the same field, so each shows its own visual and hides
        // the other's.
        case plat::BackendError::InvalidParameters:
            eng::SetActiveSelf(emailInvalidErrorVisuals.get(), true);
            eng::SetActiveSelf(emailExistErrorVisual.get(), false);
            break;
        case plat::BackendError::EmailNotAvailable:
            eng::SetActiveSelf(emailExistErrorVisual.get(), true);
            eng::SetActiveSelf(emailInvalidErrorVisuals.get(), false);
            break;
        case plat::BackendError::NameNotAvailable:
            eng::SetActiveSelf(usernameExistErrorVisual.get(), true);
            eng::SetActiveSelf(usernameShortErrorVisual.get(), false);
            break;
        case plat::BackendError::ServiceUnavailable:
            if (InternetCheck* probe = InternetCheck::Instance()) probe->EnableNoInternetConnectionPopup();
            break;
        case plat::BackendError::AccountHasEmail:
            // This account already signs in with an e-mail: that is the way back to it.
            FadeOutPopup(*this, ConnectingPopup.get());
            AlreadyHaveAnAccount();
            // Returns because this case has already faded the connecting popup; a break would fade
            // it again below.
            return;
        // Other codes get no visual of their own: Submit has logged the error, and the connecting
        // popup still fades below.
        default:
            break;
    }
    FadeOutPopup(*this, ConnectingPopup.get());
}

void SignUpPopup::AlreadyHaveAnAccount() {
    eng::SetActiveSelf(signInPopup.get(), true);
    ClosePopup();
}

void SignUpPopup::ClosePopup() { FadeOutPopup(*this, &object()); }

void SignUpPopup::describe(eng::Describe<SignUpPopup>& d) {
    d.field("usernameShortErrorVisual", &SignUpPopup::usernameShortErrorVisual);
    d.field("usernameExistErrorVisual", &SignUpPopup::usernameExistErrorVisual);
    d.field("passwordErrorVisual", &SignUpPopup::passwordErrorVisual);
    d.field("emailInvalidErrorVisuals", &SignUpPopup::emailInvalidErrorVisuals);
    d.field("emailExistErrorVisual", &SignUpPopup::emailExistErrorVisual);
    d.field("ConnectingPopup", &SignUpPopup::ConnectingPopup);
    d.field("signInPopup", &SignUpPopup::signInPopup);
    // Name and e-mail are registered as not stored; the password is not registered at all.
    d.field("userName", &SignUpPopup::userName).notStored();
    d.field("email", &SignUpPopup::email).notStored();
    d.method("OnEnteredUserName", &SignUpPopup::OnEnteredUserName);
    d.method("OnEnteredEmail", &SignUpPopup::OnEnteredEmail);
    d.method("OnEnteredPassword", &SignUpPopup::OnEnteredPassword);
    d.method("Submit", &SignUpPopup::Submit);
    d.method("AlreadyHaveAnAccount", &SignUpPopup::AlreadyHaveAnAccount);
    d.method("ClosePopup", &SignUpPopup::ClosePopup);
}

ENG_COMPONENT(SignUpPopup);

}  // namespace game
