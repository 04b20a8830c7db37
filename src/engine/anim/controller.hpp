#pragma once
// Animator controller files, assets/animators/<name>.json:
// {
//   "parameters": {"Enter": "bool", "Disable": "trigger", "level": "int", "speed": "float"},
//   "entry": "Hidden",                      (default: the first state)
//   "states": {
//     "Hidden": {},                          (a state without a clip holds still)
//     "Shown": {"length": 0.4, "loop": false, "speed": 1,
//       "curves": [{"path": "", "property": "scale",
//                   "keys": [{"t": 0, "v": [0, 0]}, {"t": 0.3, "v": [1.1, 1.1], "ease": "outQuad"},
//                            {"t": 0.4, "v": [1, 1]}]}],
//       "events": [{"time": 0.4, "component": "X", "method": "Y", "argument": 1}]}
//   },
//   "transitions": [
//     {"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "Enter", "if": true}]},
//     {"from": "any", "to": "Gone", "conditions": [{"parameter": "Disable"}]},
//     {"from": "Pop", "to": "Idle", "exitTime": 1.0},
//     {"from": "Idle", "to": "Deep", "conditions": [{"parameter": "level", "greater": 2}]}
//   ]
// }
// Curve properties, on the object at `path` below the animator ("" is the animator's own):
//   "position", "position.x", "position.y"   offsets from where the object stood when the
//                                            animator first ran (so a clip works wherever
//                                            the scene puts the object)
//   "scale", "scale.x", "scale.y"            local scale
//   "alpha"                                  the canvas group's alpha if the object has one,
//                                            else the Image's and the Text's colour alpha
//   "color"                                  [r, g, b, a] of the Image and the Text
//   "fillAmount"                             the Image's fill amount
//   "active"                                 shown while the value is 0.5 or more
// A key's "ease" shapes the way from the previous key: linear (default), step, inQuad,
// outQuad, inOutQuad, inCubic, outCubic, inOutCubic, inBack, outBack, outBounce, inOutSine.
// Conditions: a trigger or bool without "if" wants it set/true; "if": false wants a bool
// false; numbers take "equals", "notEqual", "greater" or "less". A transition with "exitTime"
// (a share of the clip length, default none) waits until the clip has played that far. A
// trigger is used up by the transition it fires. At most one transition is taken per step,
// and "any" transitions are tried first; a transition to the state already playing from
// "any" is not taken again while its conditions stay true unless "canTransitionToSelf".
// Events call a described method on the animator's object (or "path" below it) when the clip
// time passes "time"; an event at the clip's end fires in the step that reaches the end.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/describe.hpp"

namespace eng {

enum class Ease { linear, step, inQuad, outQuad, inOutQuad, inCubic, outCubic, inOutCubic, inBack, outBack, outBounce, inOutSine };
float ease(Ease e, float t);

struct AnimatorController {
    enum ParamKind { Bool, Int, Float, Trigger };
    enum class Property { position, positionX, positionY, scale, scaleX, scaleY, alpha, color, fillAmount, active };
    struct Key {
        double t;
        std::vector<float> v;
        Ease ease = Ease::linear;
    };
    struct Curve {
        std::string path;
        Property property;
        std::vector<Key> keys;
        // The value at a time: held before the first key and after the last.
        std::vector<float> at(double t) const;
    };
    struct Event {
        double time;
        std::string path, component, method;
        Json argument;
    };
    struct State {
        std::string name;
        double length = 0;
        bool loop = false;
        double speed = 1;
        std::vector<Curve> curves;
        std::vector<Event> events;
    };
    struct Condition {
        std::string parameter;
        enum Mode { IfTrue, IfFalse, Equals, NotEqual, Greater, Less } mode = IfTrue;
        float threshold = 0;
    };
    struct Transition {
        std::string from;  // "any" for any state
        std::string to;
        std::vector<Condition> conditions;
        std::optional<double> exitTime;
        bool canTransitionToSelf = false;
    };

    std::string name;
    std::map<std::string, ParamKind> parameters;
    std::vector<std::string> parameterOrder;
    std::string entry;
    std::map<std::string, State> states;
    std::vector<Transition> transitions;

    const State* state(const std::string& n) const {
        auto it = states.find(n);
        return it == states.end() ? nullptr : &it->second;
    }
};

// Reads a controller; throws std::runtime_error naming the file and what is wrong.
AnimatorController parseAnimatorController(const Json& j, const std::string& name);
// Loaded once per file and kept.
std::shared_ptr<const AnimatorController> loadAnimatorController(const std::filesystem::path& assetsDir, const std::string& name);

}  // namespace eng
