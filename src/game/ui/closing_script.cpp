/*
 * Closes popups through their animator and a short timer, and resets their scroll views on
 * opening.
 */
#include "game/ui/closing_script.hpp"

#include "engine/anim/animator.hpp"
#include "engine/object.hpp"

namespace game {

namespace {
void rewind(const eng::Ref<eng::ScrollRect>& s) {
    if (!s) return;
    // Undoes OnDisable(), which switches the scroll views off while the popup is hidden.
    s->setEnabled(true);
    s->horizontalNormalizedPosition = 0;
}
}  // namespace

void FadeOutPopup(eng::Component& owner, eng::Object* popup) {
    if (!popup) return;
    if (auto* a = popup->GetComponent<eng::Animator>()) a->SetTrigger("Disable");
    // Long enough for the closing clip.
    owner.after(0.2, [p = eng::Ref<eng::Object>(popup)] {
        // The popup may be destroyed before the timer fires, so the reference is tested.
        if (p) p->SetActive(false);
    });
}

// Here the popup owns its own closing timer.
void ClosingScript::ClosePopup() { FadeOutPopup(*this, &object()); }

void ClosingScript::OnEnable() {
    // After the opening clip has placed the content.
    after(0.1, [this] {
        rewind(currentScrollRect);
        rewind(tabbedScrollRect);
    });
}

void ClosingScript::OnDisable() {
    if (currentScrollRect) currentScrollRect->setEnabled(false);
    if (tabbedScrollRect) tabbedScrollRect->setEnabled(false);
}

ENG_COMPONENT(ClosingScript);

}  // namespace game
