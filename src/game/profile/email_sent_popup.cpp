#include "game/profile/email_sent_popup.hpp"

#include "engine/anim/animator.hpp"
#include "engine/object.hpp"

namespace game {

void EmailSentPopup::ClosePopup() {
    if (auto* a = object().GetComponent<eng::Animator>()) a->SetTrigger("Disable");
    // Hidden once the closing clip is over.
    after(0.2, [this] { object().SetActive(false); });
}

ENG_COMPONENT(EmailSentPopup);

}  // namespace game
