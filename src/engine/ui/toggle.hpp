#pragma once
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_event.hpp"

namespace eng {

struct Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
struct ToggleGroup : Component {
    bool allowSwitchOff = false;

    // The toggles that name this group, in hierarchy order.
    std::vector<Toggle*> toggles() const;
    Toggle* activeToggle() const;

    static void describe(Describe<ToggleGroup>& d) { d.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
};

// An on/off switch. A click flips it; `graphic` (the check mark or knob) is shown while on.
struct Toggle : Component, ui::PointerClickHandler {
    bool isOn = true;
    bool interactable = true;
    UIEvent<bool> onValueChanged;
    Ref<ToggleGroup> group;
    Ref<Object> graphic;

    // Sets the state; a change tells onValueChanged (and switches the group's other toggles off).
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    bool IsInteractable() const;
    bool OnPointerClick(const ui::PointerData& p) override;
    // A player's tap: flips the toggle if it is interactable; answers whether it did.
    bool Press();

    void OnEnable() override;
    void LateUpdate() override;  // keeps the graphic in step when isOn was written directly

    static void describe(Describe<Toggle>& d) {
        d.field("isOn", &Toggle::isOn);
        d.field("interactable", &Toggle::interactable);
        d.field("onValueChanged", &Toggle::onValueChanged);
        d.field("group", &Toggle::group);
        d.field("graphic", &Toggle::graphic);
        d.method("SetIsOn", &Toggle::SetIsOn);
        d.method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
        d.method("Press", &Toggle::Press);
    }

private:
    void showGraphic();
};

}  // namespace eng
