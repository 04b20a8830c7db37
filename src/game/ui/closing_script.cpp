#include "game/ui/closing_script.hpp"

#include "engine/anim/animator.hpp"
#include "engine/object.hpp"

namespace game {

namespace {
void rewind(const eng::Ref<eng::ScrollRect>& s) {
    if (!s) return;
    s->setEnabled(true);
    s->horizontalNormalizedPosition = 0;
}
}  // namespace

void ClosingScript::ClosePopup() {
    if (auto* a = object().GetComponent<eng::Animator>()) a->SetTrigger("Disable");
    // Long enough for the closing clip.
    after(0.2, [this] { object().SetActive(false); });
}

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
