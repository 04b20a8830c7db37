/*
 * Plays the error sound through SoundsController on enable; without a controller it stays silent.
 */
#include "game/ui/error_popup.hpp"

#include "game/ui/sounds_controller.hpp"

namespace game {

void ErrorPopup::OnEnable() {
    if (SoundsController* s = SoundsController::Instance()) s->ErrorPopupSounds();
}

ENG_COMPONENT(ErrorPopup);

}  // namespace game
