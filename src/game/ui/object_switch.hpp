#pragma once
#include "engine/component.hpp"

namespace game {

// Lets a bound call (a button in a scene file) show or hide this object, the way screens
// and popups are opened from the interface.
struct ObjectSwitch : eng::Component {
    void SetActive(bool active);
    void Show() { SetActive(true); }
    void Hide() { SetActive(false); }

    static void describe(eng::Describe<ObjectSwitch>& d) {
        d.method("SetActive", &ObjectSwitch::SetActive);
        d.method("Show", &ObjectSwitch::Show);
        d.method("Hide", &ObjectSwitch::Hide);
    }
};

}  // namespace game
