#pragma once
// Registration with user name, e-mail and password. Each entry is checked as it is typed;
// the backend's refusals light the matching error indicator.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

class SignUpPopup : public eng::Component {
public:
    static constexpr std::size_t kShortestRefused = 5;  // a name or password this long is too short

    eng::Ref<eng::Object> usernameShortErrorVisual;
    eng::Ref<eng::Object> usernameExistErrorVisual;
    eng::Ref<eng::Object> passwordErrorVisual;
    eng::Ref<eng::Object> emailInvalidErrorVisuals;
    eng::Ref<eng::Object> emailExistErrorVisual;
    eng::Ref<eng::Object> ConnectingPopup;
    eng::Ref<eng::Object> signInPopup;

    // What was typed and taken (the password is kept out of the described fields).
    std::string userName;
    std::string email;
    std::string password;

    void OnEnteredUserName(const std::string& _userName);
    void OnEnteredEmail(const std::string& _email);
    void OnEnteredPassword(const std::string& _password);
    void Submit();
    void AlreadyHaveAnAccount();
    void ClosePopup();

    static void describe(eng::Describe<SignUpPopup>& d);

private:
    void onRegistered();
    void onRefused(int code);
};

}  // namespace game
