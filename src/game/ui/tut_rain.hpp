#pragma once
// The rain tutorial's step on the delay popup. Only the text the delays hand it is here so
// far; its pointer and the step it fires come with the tutorial.
#include <string>

#include "engine/component.hpp"

namespace game {

class TutRain : public eng::Component {
public:
    // The step of the running scene, set when it wakes; null while none exists.
    static TutRain* Instance();

    // The announcement of the delay that struck last.
    std::string bodyTextString;

    void Awake() override;
    void OnDestroy() override;

    static void describe(eng::Describe<TutRain>& d) { d.field("bodyTextString", &TutRain::bodyTextString); }
};

}  // namespace game
