/*
 * Sends a password recovery request for the typed address and shows how it went. OnEnteredEmail
 * stores the address, Submit sends it and covers the wait with the connection popup, and either
 * answer fades that popup out. Success opens the confirmation and closes this popup; a refusal
 * leaves it open, so the player can correct the address and submit again.
 */
#include "game/profile/forgot_password_popup.hpp"

#include "engine/log.hpp"
#include "game/profile/playfab_manager.hpp"
#include "game/services/internet_check.hpp"
#include "engine/anim/animator.hpp"
#include "game/ui/closing_script.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {
// The two error labels exclude each other: whichever is shown, the other is hidden first.
// onRefused does the same for an unknown account.
void ForgotPasswordPopup::showInvalid() {
    eng::SetActiveSelf(emailDoesNotExistsError.get(), false);
    eng::SetActiveSelf(emailInvalidError.get(), true);
}

void ForgotPasswordPopup::OnEnteredEmail(const std::string& _email) {
    email = _email;
    if (email.empty()) showInvalid();
}

// Only an empty address is refused here; the backend judges the format and answers
// InvalidParameters.
void ForgotPasswordPopup::Submit() {
    if (email.empty()) {
        showInvalid();
        return;
    }
    PlayfabManager* p = PlayfabManager::Instance();
    if (!p) return;
    eng::SetActiveSelf(ConnectionPopup.get(), true);
    // The popup may be gone when the answer arrives, so both callbacks test this reference before
    // touching it.
    eng::Ref<ForgotPasswordPopup> self(this);
    p->ForgotPassword(
        email,
        [self](const eng::Json&) {
            if (!self) return;
            FadeOutPopup(*self, self->ConnectionPopup.get());
            eng::SetActiveSelf(self->EmailSentPopup.get(), true);
            self->ClosePopup();
        },
        [self](const plat::BackendError& e) {
            if (self) FadeOutPopup(*self, self->ConnectionPopup.get());
            // Logged even when the popup is gone, hence the separate test on either side.
            eng::Log::error("error: " + PlayfabManager::ErrorText(e));
            if (self) self->onRefused(e.code);
        });
}

void ForgotPasswordPopup::onRefused(int code) {
    switch (code) {
        case plat::BackendError::InvalidParameters:
            showInvalid();
            break;
        case plat::BackendError::AccountNotFound:
            eng::SetActiveSelf(emailInvalidError.get(), false);
            eng::SetActiveSelf(emailDoesNotExistsError.get(), true);
            break;
        case plat::BackendError::ServiceUnavailable:
            if (InternetCheck* probe = InternetCheck::Instance()) probe->EnableNoInternetConnectionPopup();
            break;
        // Other codes show the player nothing; the callback has already logged them.
        default:
            break;
    }
}

void ForgotPasswordPopup::ClosePopup() { FadeOutPopup(*this, &object()); }

void ForgotPasswordPopup::describe(eng::Describe<ForgotPasswordPopup>& d) {
    d.field("emailInvalidError", &ForgotPasswordPopup::emailInvalidError);
    d.field("emailDoesNotExistsError", &ForgotPasswordPopup::emailDoesNotExistsError);
    d.field("ConnectionPopup", &ForgotPasswordPopup::ConnectionPopup);
    d.field("EmailSentPopup", &ForgotPasswordPopup::EmailSentPopup);
    d.field("email", &ForgotPasswordPopup::email).notStored();
    d.method("OnEnteredEmail", &ForgotPasswordPopup::OnEnteredEmail);
    d.method("Submit", &ForgotPasswordPopup::Submit);
    d.method("ClosePopup", &ForgotPasswordPopup::ClosePopup);
}

ENG_COMPONENT(ForgotPasswordPopup);

}  // namespace game
