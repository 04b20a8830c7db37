/*
 * Fades the popup's own object out when the player closes it.
 */
#include "game/profile/email_sent_popup.hpp"

#include "engine/object.hpp"
#include "game/ui/closing_script.hpp"

namespace game {

void EmailSentPopup::ClosePopup() {
    FadeOutPopup(*this, &object());
}

ENG_COMPONENT(EmailSentPopup);

}  // namespace game
