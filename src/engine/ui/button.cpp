/*
 * Decides whether a button can be pressed and runs its click. A tap, the back action and calls
 * from code all end in Press, which checks interactability again at that moment.
 */
#include "engine/ui/button.hpp"

#include "engine/object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"

namespace eng {

ENG_COMPONENT(Button);

// Starts at the object itself, so its own group counts as well; a disabled group is passed over.
bool groupsAllowInteraction(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
        if (auto* g = p->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

bool Button::IsInteractable() const { return interactable && isActiveAndEnabled() && groupsAllowInteraction(object()); }

const Component* Button::graphic() const {
    if (const Image* i = targetGraphic.get()) return i;
    if (const Image* i = object().GetComponent<Image>()) return i;
    return object().GetComponent<Text>();
}

bool Button::IsPressed() const {
    auto* es = ui::EventSystem::of(world());
    return es && es->isHeld(object()) && IsInteractable();
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace eng
