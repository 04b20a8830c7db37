#pragma once
#include "engine/component.hpp"

namespace game {

// On each object whose place differs on tall phones: at start it tells whether this is one
// and, if so, nudges `HouseImage` by the rule its object's name picks.
struct ScreenResolutionDetecter : eng::Component {
    eng::Ref<eng::Object> HouseImage;

    // The screen's diagonal from its pixel size and density; 0 when the density is unknown.
    static float DeviceDiagonalSizeInInches();
    // The tall layout is for exactly 2436 x 1125 pixels or a diagonal in [5.8, 6.0).
    static bool IsTallScreen(int width, int height, float inches);
    // Moves `target` as the rules for an object of that name say.
    static void ApplyLayoutNudges(const std::string& name, eng::Object& target);

    void Start() override;

    static void describe(eng::Describe<ScreenResolutionDetecter>& d) {
        d.field("HouseImage", &ScreenResolutionDetecter::HouseImage);
    }
};

}  // namespace game
