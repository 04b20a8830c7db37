#pragma once
// The delay steps: the delay popup tells what holds the work, and once it closes the first
// time a pointer shows the delay button; opening the stop offer fades that pointer.
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/ui/text.hpp"

namespace game {

class TutRain : public eng::Component {
public:
    // The step of the running scene, set when it wakes; null while none exists.
    static TutRain* Instance();

    eng::Ref<eng::Object> instRainBox, instRainArrow;
    eng::Ref<eng::Text> body;  // the delay popup's text
    // The announcement of the delay that struck last.
    std::string bodyTextString;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The popup's text for delay `code` with `seconds` left; empty for a code it has none for.
    static std::string DelayText(int code, float seconds);

    static void describe(eng::Describe<TutRain>& d);
};

class TutRainDisable : public eng::Component {
public:
    eng::Ref<eng::Object> instRainBox, instRainArrow;

    void OnEnable() override;

    static void describe(eng::Describe<TutRainDisable>& d);
};

}  // namespace game
