/*
 * Takes a new display name from a popup and sends it to the backend, signing the player in first
 * when that is needed. A typed name is kept only if it is long enough, and Submit sends the kept
 * one. If the backend has no session but a token is stored, the name waits until the sign-in with
 * that token succeeds; otherwise it goes out at once. An accepted name hands control back to the
 * login screen and closes the popup, while a refused one leaves it open.
 */
#include "game/profile/update_empty_name.hpp"

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/world.hpp"
#include "game/profile/login_screen.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/ui/closing_script.hpp"
#include "platform/secure_store/secure_store.hpp"

namespace game {
namespace {

// Counts UTF-8 characters rather than bytes by skipping continuation bytes, those of the form
// 10xxxxxx: "Zoë" takes four bytes but counts as 3.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Prefers the screen on the manager's login canvas and falls back to the registered instance. The
// result can be null, so callers test it.
LoginScreen* signInScreen() {
    PlayfabManager* p = PlayfabManager::Instance();
    if (p && p->LoginCanvas)
        if (auto* screen = p->LoginCanvas->GetComponent<LoginScreen>()) return screen;
    return LoginScreen::Instance();
}

}  // namespace

void UpdateEmptyName::OnEnteredUserName(const std::string& _userName) {
    // The limit itself is refused: five characters are too short, six are taken.
    const bool tooShort = characters(_userName) <= kShortestRefused;
    eng::SetActiveSelf(errorInputNameTooShort.get(), tooShort);
    // A refused entry also drops an earlier good one, so what is submitted is what is shown.
    userName = tooShort ? "" : _userName;
}

void UpdateEmptyName::Submit() {
    if (userName.empty()) {
        eng::SetActiveSelf(errorInputNameTooShort.get(), true);
        return;
    }
    PlayfabManager* p = PlayfabManager::Instance();
    if (!p) return;
    auto* backend = world().service<plat::BackendClient>();
    auto* store = world().service<plat::SecureStore>();
    const std::string token = store ? store->get("LTFBToken2").value_or("") : "";
    // With a session already open, or no token to open one with, there is no sign-in to wait for.
    if ((backend && backend->isSignedIn()) || token.empty()) {
        setDisplayName();
        return;
    }
    // Asked at start, before any sign-in: the name can only be set once signed in with the token.
    eng::Ref<UpdateEmptyName> self(this);
    p->LoginPlayfabWithFacebook(
        token,
        [self](const eng::Json& reply) {
            // The reply may come after the popup is destroyed; the captured reference then tests
            // false.
            if (!self) return;
            if (PlayfabManager* g = PlayfabManager::Instance()) {
                g->isLoggedInWithFacebook = true;
                // The type is checked before the read, so a reply without a text id leaves the
                // earlier playfabID in place.
                if (reply.is_object() && reply.contains("PlayFabId") && reply["PlayFabId"].is_string())
                    g->playfabID = reply["PlayFabId"].get<std::string>();
            }
            if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(false);
            self->setDisplayName();
        },
        [self](const plat::BackendError& e) {
            eng::Log::error("LoginPlayfabWithFacebookFailed error: " + PlayfabManager::ErrorText(e));
            if (!self) return;
            // As at start: the device identity signs the player in instead.
            self->close();
            if (LoginScreen* screen = signInScreen()) screen->SilentlyAuthenticate();
        });
}

void UpdateEmptyName::setDisplayName() {
    PlayfabManager* p = PlayfabManager::Instance();
    if (!p) return;
    eng::Ref<UpdateEmptyName> self(this);
    p->UpdateDisplayName(
        userName,
        [self](const eng::Json&) {
            // Recorded before the popup is tested, so an accepted name counts even if the popup
            // has gone meanwhile.
            eng::Prefs::SetInt("UpdatedUName", 1);
            eng::Log::debug("UpdateUserNameSuccess");
            if (LoginScreen* screen = signInScreen()) screen->FBSuccess();
            if (self) self->close();
        },
        [self](const plat::BackendError& e) {
            eng::Log::error("UpdateUserNameFailed error: " + PlayfabManager::ErrorText(e));
            if (self) eng::SetActiveSelf(self->errorInputNameAlreadyExist.get(), true);
        });
}

void UpdateEmptyName::close() {
    if (auto* closing = object().GetComponent<ClosingScript>()) closing->ClosePopup();
    else object().SetActive(false);
}

void UpdateEmptyName::describe(eng::Describe<UpdateEmptyName>& d) {
    d.field("errorInputNameTooShort", &UpdateEmptyName::errorInputNameTooShort);
    d.field("errorInputNameAlreadyExist", &UpdateEmptyName::errorInputNameAlreadyExist);
    d.field("userName", &UpdateEmptyName::userName).notStored();
    d.method("OnEnteredUserName", &UpdateEmptyName::OnEnteredUserName);
    d.method("Submit", &UpdateEmptyName::Submit);
}

ENG_COMPONENT(UpdateEmptyName);

}  // namespace game
