/*
 * Holds the typed address and the objects switched around a request: two error labels, the waiting
 * popup and the confirmation.
 */
#pragma once
// Asks the backend to send the password recovery e-mail.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace game {

class ForgotPasswordPopup : public eng::Component {
public:
    eng::Ref<eng::Object> emailInvalidError;
    eng::Ref<eng::Object> emailDoesNotExistsError;
    eng::Ref<eng::Object> ConnectionPopup;
    eng::Ref<eng::Object> EmailSentPopup;

    // The last address entered, empty until then; Submit refuses an empty one.
    std::string email;

    void OnEnteredEmail(const std::string& _email);
    void Submit();
    void ClosePopup();

    static void describe(eng::Describe<ForgotPasswordPopup>& d);

private:
    void showInvalid();
    void onRefused(int code);
};

}  // namespace game
