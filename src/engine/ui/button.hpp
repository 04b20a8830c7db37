#pragma once
#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/math.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_event.hpp"

namespace eng {

// Clicked by a press and release over it (or over a child that catches rays).
struct Button : Component, ui::PointerClickHandler {
    bool interactable = true;
    UIEvent<> onClick;
    Ref<Image> targetGraphic;  // tinted with pressedColor while held, disabledColor while not interactable
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // What shows the pressed and disabled looks: the target graphic, else its own Image or Text.
    const Component* graphic() const;

    // Interactable here and in every canvas group above (and shown and enabled).
    bool IsInteractable() const;
    // A finger that went down on it is still down over it and has not become a drag.
    bool IsPressed() const;
    // Runs the click as a player's tap would, if the button is interactable; answers whether it did.
    bool Press();
    bool OnPointerClick(const ui::PointerData& p) override { return Press(); }

    static void describe(Describe<Button>& d) {
        d.field("interactable", &Button::interactable);
        d.field("onClick", &Button::onClick);
        d.field("targetGraphic", &Button::targetGraphic);
        d.field("pressedColor", &Button::pressedColor);
        d.field("disabledColor", &Button::disabledColor);
        d.method("Press", &Button::Press);
    }
};

// Interactable and raycast-blocking state of the canvas groups above an object.
bool groupsAllowInteraction(const Object& o);

}  // namespace eng
