/*
 * Runs the sign-in as a chain in which the end of one attempt starts the next step. Start picks
 * the first attempt from what is stored; a stored sign-in that fails goes on to
 * SilentlyAuthenticate, and when that fails too the login buttons appear. Each success records its
 * kind on the gateway and ends in startLoading. The answers come back through callbacks that hold
 * a Ref to the screen and give up if the screen is gone by then.
 */
#include "game/profile/login_screen.hpp"

#include "engine/log.hpp"
#include "engine/prefs.hpp"
// The loading screen's header describes its bar and label with these types.
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "game/profile/player_data_warehouse.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/services/internet_check.hpp"
#include "game/ui/loading_manager.hpp"
#include "platform/secure_store/secure_store.hpp"

namespace game {
namespace {

// The token and the password are read from the secure store, the e-mail address from the plain
// preferences.
constexpr const char* kTokenKey = "LTFBToken2";
constexpr const char* kPasswordKey = "Password";
constexpr const char* kEmailKey = "Email";

// A reply that is no object, lacks the member or holds something other than text there gives an
// empty string instead of an exception.
std::string textMember(const eng::Json& reply, const char* name) {
    return reply.is_object() && reply.contains(name) && reply[name].is_string() ? reply[name].get<std::string>() : "";
}

}  // namespace

LoginScreen* LoginScreen::Instance() {
    static eng::Ref<LoginScreen> found;
    if (!found) {
        eng::World* w = eng::World::currentOrNull();
        if (w) found = eng::Ref<LoginScreen>(w->FindObjectOfType<LoginScreen>(true));
    }
    return found.get();
}

PlayfabManager* LoginScreen::gateway() const {
    // The gateway claims its instance when it starts, which may come after this screen's start.
    if (PlayfabManager* p = PlayfabManager::Instance()) return p;
    return world().FindObjectOfType<PlayfabManager>(true);
}

void LoginScreen::Start() {
    auto* store = world().service<plat::SecureStore>();
    // The presence of a token entry decides this branch, even when the entry is empty; without a
    // secure store it counts as absent.
    if (std::optional<std::string> token = store ? store->get(kTokenKey) : std::nullopt) {
        // While this preference is 0 or missing, a stored token is not used: the name popup opens
        // and Start ends without a sign-in or loading.
        if (eng::Prefs::GetInt("UpdatedUName", 0) == 0) {
            // The social-network player still has to choose a display name.
            if (PlayfabManager* p = gateway()) eng::SetActiveSelf(p->UpdateEmptyNamePopup.get(), true);
            return;
        }
        if (!token->empty()) {
            signInWithStoredToken(*token);
            return;
        }
        // An entry with an empty token goes straight to the device sign-in and does not try the
        // stored e-mail.
        SilentlyAuthenticate();
        return;
    }
    if (!eng::Prefs::HasKey(kEmailKey)) {
        SilentlyAuthenticate();
        return;
    }
    const std::string email = eng::Prefs::GetString(kEmailKey);
    const std::string password = store ? store->get(kPasswordKey).value_or("") : "";
    // A stored e-mail address with a missing password does not fall back to the device; the player
    // gets the buttons.
    if (email.empty() || password.empty()) {
        stayOnScreen();
        return;
    }
    signInWithStoredEmail(email, password);
}

void LoginScreen::signInWithStoredToken(const std::string& token) {
    PlayfabManager* p = gateway();
    if (!p) return;
    eng::SetActiveSelf(connectingPopup.get(), true);
    p->LoadTextureFromFile(PlayfabManager::kProfilePictureFile);
    eng::Ref<LoginScreen> self(this);
    p->LoginPlayfabWithFacebook(
        token,
        [self](const eng::Json&) {
            if (!self) return;
            // The flag and the leaderboard fetch come before startLoading, so the one is set and
            // the other under way when loading begins.
            if (PlayfabManager* g = self->gateway()) g->isLoggedInWithFacebook = true;
            self->fetchLeaderboard();
            eng::SetActiveSelf(self->connectingPopup.get(), false);
            self->startLoading();
        },
        [self](const plat::BackendError& e) {
            if (!self) return;
            eng::SetActiveSelf(self->connectingPopup.get(), false);
            eng::Log::error("LoginPlayfabWithFacebookFailed error: " + PlayfabManager::ErrorText(e));
            // This turns the connecting popup on again for its own attempt.
            self->SilentlyAuthenticate();
        });
}

void LoginScreen::signInWithStoredEmail(const std::string& email, const std::string& password) {
    PlayfabManager* p = gateway();
    if (!p) return;
    eng::SetActiveSelf(connectingPopup.get(), true);
    eng::Ref<LoginScreen> self(this);
    p->LoginWithEmail(
        email, password,
        [self](const eng::Json&) {
            if (!self) return;
            self->fetchLeaderboard();
            eng::SetActiveSelf(self->connectingPopup.get(), false);
            if (PlayfabManager* g = self->gateway()) g->isLoggedInWithEmail = true;
            self->startLoading();
        },
        [self](const plat::BackendError& e) {
            if (!self) return;
            eng::SetActiveSelf(self->connectingPopup.get(), false);
            eng::Log::error("LoginWithEmailFailed error: " + PlayfabManager::ErrorText(e));
            self->SilentlyAuthenticate();
        });
}

// Unlike the stored sign-ins, this one fetches no leaderboard. A ticket or id missing from the
// reply is kept as empty text.
void LoginScreen::SilentlyAuthenticate() {
    PlayfabManager* p = gateway();
    if (!p) return;
    eng::SetActiveSelf(connectingPopup.get(), true);
    eng::Ref<LoginScreen> self(this);
    p->SilentlyAuthenticate(
        [self](const eng::Json& reply) {
            if (!self) return;
            if (PlayfabManager* g = self->gateway()) {
                g->playFabSessionTicket = textMember(reply, "SessionTicket");
                g->playFabSilentId = textMember(reply, "PlayFabId");
                g->isDeviceAuth = true;
            }
            eng::SetActiveSelf(self->connectingPopup.get(), false);
            self->startLoading();
        },
        [self](const plat::BackendError& e) {
            if (!self) return;
            eng::SetActiveSelf(self->connectingPopup.get(), false);
            eng::Log::error("SilentAuth error: " + PlayfabManager::ErrorText(e));
            // No other way is left to try, so the buttons go on.
            self->stayOnScreen();
        });
}

void LoginScreen::stayOnScreen() { EnableLoginButtons(); }

void LoginScreen::startLoading() {
    if (LoadingManager* loading = LoadingManager::Instance()) loading->BeginLoading();
    else eng::Log::error("No loading screen to start");
}


// Passing false fills the wallet's lists without refilling the leaderboard screen.
void LoginScreen::fetchLeaderboard() {
    if (auto* wallet = PlayerDataWarehouse::Instance()) wallet->FetchLeaderboardData(false);
}

void LoginScreen::SignInWithEmail() { eng::SetActiveSelf(signUpPopup.get(), true); }

// The gateway is looked up now and again in the callback, since the screen or the gateway may be
// gone by the time a connection is there.
void LoginScreen::SignInWithFacebook() {
    if (!gateway()) return;
    eng::Ref<LoginScreen> self(this);
    InternetCheck::WhenConnected([self] {
        PlayfabManager* p = self ? self->gateway() : nullptr;
        if (!p) return;
        eng::SetActiveSelf(self->ConnectionPopup.get(), true);
        p->LoginWithFacebook(false);
    });
}

// The shadows are objects of their own and have to be turned on along with their buttons.
void LoginScreen::EnableLoginButtons() {
    for (auto* o : {EmailSignUpButton.get(), SignInWithFacebookButton.get(), emailShadow.get(), fbShadow.get()})
        eng::SetActiveSelf(o, true);
}

// This closes ConnectionPopup, while FBSuccessAuto closes connectingPopup; the two are different
// objects with similar names. No loading starts here.
void LoginScreen::FBSuccess() {
    eng::SetActiveSelf(ConnectionPopup.get(), false);
    eng::SetActiveSelf(FBConnectionSuccess.get(), true);
}

void LoginScreen::FBSuccessAuto() {
    eng::SetActiveSelf(connectingPopup.get(), false);
    startLoading();
}

void LoginScreen::describe(eng::Describe<LoginScreen>& d) {
    d.field("EmailSignUpButton", &LoginScreen::EmailSignUpButton);
    d.field("SignInWithFacebookButton", &LoginScreen::SignInWithFacebookButton);
    d.field("emailShadow", &LoginScreen::emailShadow);
    d.field("fbShadow", &LoginScreen::fbShadow);
    d.field("connectingPopup", &LoginScreen::connectingPopup);
    d.field("ConnectionPopup", &LoginScreen::ConnectionPopup);
    d.field("FBConnectionSuccess", &LoginScreen::FBConnectionSuccess);
    d.field("signUpPopup", &LoginScreen::signUpPopup);
    d.method("SignInWithEmail", &LoginScreen::SignInWithEmail);
    d.method("SignInWithFacebook", &LoginScreen::SignInWithFacebook);
    d.method("EnableLoginButtons", &LoginScreen::EnableLoginButtons);
    d.method("FBSuccess", &LoginScreen::FBSuccess);
    d.method("FBSuccessAuto", &LoginScreen::FBSuccessAuto);
}

ENG_COMPONENT(LoginScreen);

}  // namespace game
