#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/math.hpp"
#include "engine/ui/named_enum.hpp"

namespace eng {

struct AnimatorController;

enum class AnimatorUpdateMode { Normal, UnscaledTime };
ENG_NAMED_ENUM(AnimatorUpdateMode, "Normal", "UnscaledTime")

// Plays the controller assets/animators/<controller>.json (format in controller.hpp): a state
// machine driven by bool, int, float and trigger parameters whose states play timed clips on
// this object and its children. It steps once a frame after the updates (in LateUpdate) with
// the frame's delta time, or the unscaled one. Showing the object again starts over from the
// entry state with the parameters at their defaults.
struct Animator : Component {
    std::string controller;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1;

    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name);
    void SetInteger(const std::string& name, int v);
    int GetInteger(const std::string& name);
    void SetFloat(const std::string& name, float v);
    float GetFloat(const std::string& name);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool isTriggerSet(const std::string& name) const;
    // Jumps to a state at its start, without a transition.
    void Play(const std::string& state);

    const std::string& currentState() const { return state_; }
    bool IsInState(const std::string& state) { return state_ == state; }
    double stateTime() const { return time_; }  // seconds into the current state's clip
    bool hasController() const { return ctrl_ != nullptr; }
    // Back to the entry state with default parameters (what showing the object again does).
    void Rebind();
    // One step of dt seconds: clip time, events, transitions, values written.
    void Step(double dt);

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    static void describe(Describe<Animator>& d) {
        d.field("controller", &Animator::controller);
        d.field("updateMode", &Animator::updateMode);
        d.field("speed", &Animator::speed);
        d.method("SetBool", &Animator::SetBool);
        d.method("GetBool", &Animator::GetBool);
        d.method("SetInteger", &Animator::SetInteger);
        d.method("GetInteger", &Animator::GetInteger);
        d.method("SetFloat", &Animator::SetFloat);
        d.method("GetFloat", &Animator::GetFloat);
        d.method("SetTrigger", &Animator::SetTrigger);
        d.method("ResetTrigger", &Animator::ResetTrigger);
        d.method("Play", &Animator::Play);
        d.method("IsInState", &Animator::IsInState);
    }

private:
    struct Param {
        int kind;  // AnimatorController::ParamKind
        float value = 0;
    };
    bool load();
    Param* param(const std::string& name, int kind, const char* what);
    const Param* param(const std::string& name, int kind, const char* what) const;
    void enter(const std::string& state);
    bool takeTransition();
    void fireEvents(double from, double to, bool includeFrom);
    void apply();
    Object* targetOf(const std::string& path);

    std::shared_ptr<const AnimatorController> ctrl_;
    std::string loadedName_;
    std::map<std::string, Param> params_;
    std::string state_;
    double time_ = 0;
    bool bound_ = false;
    std::map<std::string, Vec3> rest_;  // positions the position curves are offsets from
};

}  // namespace eng
