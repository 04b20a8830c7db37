#pragma once
// Sign-in to an existing e-mail account, with the way to the password recovery.
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {

class SignInPopup : public eng::Component {
public:
    eng::Ref<eng::Object> invalidEmailOrPassword;
    eng::Ref<eng::Object> connectingPopup;
    eng::Ref<eng::Object> forgotPasswordPopup;

    // As typed (the password is kept out of the described fields).
    std::string email;
    std::string password;

    void OnEnteredEmail(const std::string& _email);
    void OnEnteredPassword(const std::string& _password);
    void SignIn();
    void ForgotPassword();
    void ClosePopup();

    static void describe(eng::Describe<SignInPopup>& d);

private:
    void onSignedIn();
    void onRefused(const plat::BackendError& e);

    std::optional<std::string> sceneRefusalText_;  // the indicator's own wording
};

}  // namespace game
