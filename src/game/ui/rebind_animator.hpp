#pragma once
#include "engine/component.hpp"
#include "engine/math.hpp"

namespace game {

// Runs its object's animator only while shown, and puts the object back at its resting
// place when hidden so the next showing starts from there.
struct RebindAnimator : eng::Component {
    eng::Vec2 localPosition;

    void OnEnable() override;
    void OnDisable() override;

    static void describe(eng::Describe<RebindAnimator>& d) { d.field("localPosition", &RebindAnimator::localPosition); }
};

}  // namespace game
