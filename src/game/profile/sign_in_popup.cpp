/*
 * Signs the player in with a typed e-mail and password and passes the result on to the rest of the
 * game. The two entry handlers fill the members that SignIn reads, so they must run before it.
 * SignIn leaves the rest to its callbacks, which continue in onSignedIn or, unless the service was
 * unavailable, in onRefused. Success and failure both take down the connecting popup that SignIn
 * raised.
 */
#include "game/profile/sign_in_popup.hpp"

#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/text.hpp"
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

void SignInPopup::OnEnteredEmail(const std::string& _email) { email = _email; }

void SignInPopup::OnEnteredPassword(const std::string& _password) { password = _password; }

void SignInPopup::SignIn() {
    // A blank field is refused here, before the connecting popup goes up, so this exit has nothing
    // to take down.
    if (email.empty() || password.empty()) {
        eng::SetActiveSelf(invalidEmailOrPassword.get(), true);
        return;
    }
    PlayfabManager* p = PlayfabManager::Instance();
    if (!p) return;
    eng::SetActiveSelf(connectingPopup.get(), true);
    // The callbacks hold this reference and test it before use, since the popup may be gone when a
    // reply comes.
    eng::Ref<SignInPopup> self(this);
    p->LoginWithEmail(
        email, password,
        [self](const eng::Json&) {
            if (self) self->onSignedIn();
        },
        [self](const plat::BackendError& e) {
            // An unavailable service says nothing about the credentials, so this opens the
            // no-connection popup and leaves the refusal indicator alone.
            if (e.code == plat::BackendError::ServiceUnavailable) {
                eng::Log::error("This has failed:" + std::to_string(e.code));
                if (InternetCheck* probe = InternetCheck::Instance()) probe->EnableNoInternetConnectionPopup();
            } else {
                eng::Log::error("error: " + PlayfabManager::ErrorText(e));
                if (self) self->onRefused(e);
            }
            if (self) eng::SetActiveSelf(self->connectingPopup.get(), false);
        });
}

void SignInPopup::onRefused(const plat::BackendError& e) {
    eng::SetActiveSelf(invalidEmailOrPassword.get(), true);
    // A held account is told when to try again; "wrong password" would send the player guessing.
    auto* text = invalidEmailOrPassword ? invalidEmailOrPassword->GetComponent<eng::Text>() : nullptr;
    if (!text) return;
    // Saved once, before the first overwrite below. A held account's message may replace the text,
    // and the next ordinary refusal, say a wrong password, puts the saved wording back.
    if (!sceneRefusalText_) sceneRefusalText_ = text->text;
    const bool held = e.code == plat::BackendError::TooManySignInAttempts && !e.message.empty();
    text->text = held ? e.message : *sceneRefusalText_;
}

void SignInPopup::onSignedIn() {
    if (PlayfabManager* p = PlayfabManager::Instance()) p->isLoggedInWithEmail = true;
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(false);
    eng::Prefs::SetString("Email", email);
    // The password goes to the secure store, not into the preferences beside the e-mail; without
    // that service it is not kept here.
    if (auto* store = world().service<plat::SecureStore>()) store->set("Password", password);
    eng::Log::debug("Success");
    eng::SetActiveSelf(connectingPopup.get(), false);
    ClosePopup();
    if (AccountUpgradeScreen* upgrade = AccountUpgradeScreen::Instance()) upgrade->ActivatePausedObjectOnComplete();
    // Signed in on the sign-in screen of the first scene: on to the loading.
    if (LoginScreen* login = LoginScreen::Instance(); login && login->isActiveAndEnabled()) login->FBSuccessAuto();
}

void SignInPopup::ForgotPassword() {
    eng::SetActiveSelf(forgotPasswordPopup.get(), true);
    ClosePopup();
}

void SignInPopup::ClosePopup() { FadeOutPopup(*this, &object()); }

// The registered names are plain strings, so renaming a member does not rename its entry.
void SignInPopup::describe(eng::Describe<SignInPopup>& d) {
    d.field("invalidEmailOrPassword", &SignInPopup::invalidEmailOrPassword);
    d.field("connectingPopup", &SignInPopup::connectingPopup);
    d.field("forgotPasswordPopup", &SignInPopup::forgotPasswordPopup);
    d.field("email", &SignInPopup::email).notStored();
    d.method("OnEnteredEmail", &SignInPopup::OnEnteredEmail);
    d.method("OnEnteredPassword", &SignInPopup::OnEnteredPassword);
    d.method("SignIn", &SignInPopup::SignIn);
    d.method("ForgotPassword", &SignInPopup::ForgotPassword);
    d.method("ClosePopup", &SignInPopup::ClosePopup);
}

ENG_COMPONENT(SignInPopup);

}  // namespace game
