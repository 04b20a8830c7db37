/*
 * Switches toggles on and off. A click goes through Press to SetIsOn, which stores the state,
 * shows or hides the graphic, turns off the others in the group and tells the listeners. Groups
 * hold no list: membership is found by searching the world, inactive toggles included.
 */
#include "engine/ui/toggle.hpp"

#include "engine/object.hpp"
#include "engine/ui/button.hpp"
#include "engine/world.hpp"

namespace eng {

ENG_COMPONENT(Toggle);
ENG_COMPONENT(ToggleGroup);

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : world().FindObjectsOfType<Toggle>(true))
        if (t->group.get() == this) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::activeToggle() const {
    for (Toggle* t : toggles())
        if (t->isOn) return t;
    return nullptr;
}

bool Toggle::IsInteractable() const { return interactable && isActiveAndEnabled() && groupsAllowInteraction(object()); }

void Toggle::showGraphic() {
    if (Object* g = graphic.get()) SetActiveSelf(g, isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    showGraphic();
}

void Toggle::SetIsOn(bool on) {
    if (ToggleGroup* g = group.get(); g && !on && isOn && !g->allowSwitchOff) {
        // The last one on in a group that must keep one stays on.
        bool another = false;
        for (Toggle* t : g->toggles())
            if (t != this && t->isOn) another = true;
        if (!another) return;
    }
    if (isOn == on) return;
    isOn = on;
    showGraphic();
    // This toggle is already on here, so listeners of the others see it lit. With A on and B
    // clicked, A reports false first, then B reports true.
    if (on)
        if (ToggleGroup* g = group.get())
            for (Toggle* t : g->toggles())
                if (t != this && t->isOn) {
                    t->isOn = false;
                    t->showGraphic();
                    t->onValueChanged.Invoke(false);
                }
    onValueChanged.Invoke(on);
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn);
    return true;
}

bool Toggle::OnPointerClick(const ui::PointerData&) { return Press(); }

void Toggle::OnEnable() { showGraphic(); }

void Toggle::LateUpdate() {
    // Compares first so that SetActive runs just when isOn and the graphic disagree.
    if (Object* g = graphic.get(); g && g->activeSelf() != isOn) g->SetActive(isOn);
}

}  // namespace eng
