#pragma once
// The sign-in screen of the first scene. When it starts it signs the player in without
// asking: with the stored social-network token, else with the stored e-mail and password,
// else by device identity, each falling back to the device when it fails; a sign-in
// starts the loading. Its buttons open the e-mail registration or the social sign-in.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {

class PlayfabManager;

class LoginScreen : public eng::Component {
public:
    // The sign-in screen of the scene, looked up the first time it is asked for (and again
    // once it is gone); null in a scene without one.
    static LoginScreen* Instance();

    eng::Ref<eng::Object> EmailSignUpButton;
    eng::Ref<eng::Object> SignInWithFacebookButton;
    eng::Ref<eng::Object> emailShadow;
    eng::Ref<eng::Object> fbShadow;
    // Shown while an automatic sign-in is on its way.
    eng::Ref<eng::Object> connectingPopup;
    // Shown while a social-network sign-in started from the button is on its way.
    eng::Ref<eng::Object> ConnectionPopup;
    eng::Ref<eng::Object> FBConnectionSuccess;
    // The registration popup the e-mail button opens.
    eng::Ref<eng::Object> signUpPopup;

    void Start() override;

    void SignInWithEmail();
    void SignInWithFacebook();
    void EnableLoginButtons();
    // The social-network sign-in went through: the connecting popup gives way to the success panel.
    void FBSuccess();
    // A sign-in made on this screen by hand is done: on to the loading.
    void FBSuccessAuto();
    // The device sign-in, the fallback of every other way; loading starts when it succeeds.
    void SilentlyAuthenticate();

    static void describe(eng::Describe<LoginScreen>& d);

private:
    void signInWithStoredToken(const std::string& token);
    void signInWithStoredEmail(const std::string& email, const std::string& password);
    // The automatic sign-in ended without a sign-in: the player signs in by hand.
    void stayOnScreen();
    void startLoading();
    void fetchLeaderboard();
    PlayfabManager* gateway() const;
};

}  // namespace game
