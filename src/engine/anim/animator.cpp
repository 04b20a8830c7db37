/*
 * Plays the states of an AnimatorController on an object and its descendants. Each LateUpdate
 * advances the state's time, writes the curve values to the targets, fires the events just passed
 * and then looks for a transition. Entering a state, whether by Rebind, Play or a transition,
 * restarts the time and poses the targets at once. Event handlers run in the middle of this and
 * may change the state or the controller, so both are checked again after they run.
 */
#include "engine/anim/animator.hpp"

#include <cmath>

#include "engine/anim/controller.hpp"
#include "engine/log.hpp"
#include "engine/method_call.hpp"
#include "engine/object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"

namespace eng {

ENG_COMPONENT(Animator);

using AC = AnimatorController;

// Returns whether a controller is ready, loading it when the name differs from the last one tried.
// After a failure ctrl_ stays null, so the next call tries again and the parameter methods and
// Step do nothing meanwhile.
bool Animator::load() {
    if (ctrl_ && loadedName_ == controller) return true;
    ctrl_ = nullptr;
    loadedName_ = controller;
    if (controller.empty()) return false;
    try {
        ctrl_ = loadAnimatorController(world().options().assetsDir, controller);
    } catch (const std::exception& e) {
        Log::error(std::string(e.what()) + " (Animator on " + object().path() + ")");
        return false;
    }
    return true;
}

void Animator::Awake() { load(); }

void Animator::OnEnable() { Rebind(); }

// Returns to the entry state with the parameters at zero, also each time the component is enabled.
void Animator::Rebind() {
    if (!load()) return;
    params_.clear();
    for (auto& [n, k] : ctrl_->parameters) params_[n] = Param{k, 0};
    // Rest positions are taken once, before the first pose is applied. Taken again later they
    // would include the animated offset, and the object would drift further with each enable.
    if (!bound_) {
        for (auto& [n, st] : ctrl_->states)
            for (auto& c : st.curves)
                if (c.property == AC::Property::position || c.property == AC::Property::positionX ||
                    c.property == AC::Property::positionY)
                    if (!rest_.count(c.path))
                        if (Object* t = targetOf(c.path)) rest_[c.path] = t->localPosition;
        bound_ = true;
    }
    enter(ctrl_->entry);
}

Object* Animator::targetOf(const std::string& path) { return path.empty() ? &object() : object().Find(path); }

Animator::Param* Animator::param(const std::string& name, int kind, const char* what) {
    // The cast is sound because this overload is called on a non-const Animator.
    return const_cast<Param*>(static_cast<const Animator*>(this)->param(name, kind, what));
}

const Animator::Param* Animator::param(const std::string& name, int kind, const char* what) const {
    if (!ctrl_) return nullptr;
    auto it = params_.find(name);
    // A parameter of another kind counts as missing, so SetBool on an Int parameter logs and
    // changes nothing. Getters then return false or zero.
    if (it == params_.end() || it->second.kind != kind) {
        Log::info(std::string(what) + ": parameter '" + name + "' does not exist (" + object().path() + ")");
        return nullptr;
    }
    return &it->second;
}

void Animator::SetBool(const std::string& n, bool v) {
    if (auto* p = param(n, AC::Bool, "SetBool")) p->value = v ? 1.f : 0.f;
}
bool Animator::GetBool(const std::string& n) {
    auto* p = param(n, AC::Bool, "GetBool");
    return p && p->value != 0;
}
void Animator::SetInteger(const std::string& n, int v) {
    if (auto* p = param(n, AC::Int, "SetInteger")) p->value = static_cast<float>(v);
}
int Animator::GetInteger(const std::string& n) {
    auto* p = param(n, AC::Int, "GetInteger");
    return p ? static_cast<int>(p->value) : 0;
}
void Animator::SetFloat(const std::string& n, float v) {
    if (auto* p = param(n, AC::Float, "SetFloat")) p->value = v;
}
float Animator::GetFloat(const std::string& n) {
    auto* p = param(n, AC::Float, "GetFloat");
    return p ? p->value : 0;
}
void Animator::SetTrigger(const std::string& n) {
    // Stays set until a transition that tests it is taken, or until ResetTrigger or Rebind.
    if (auto* p = param(n, AC::Trigger, "SetTrigger")) p->value = 1;
}
void Animator::ResetTrigger(const std::string& n) {
    if (auto* p = param(n, AC::Trigger, "ResetTrigger")) p->value = 0;
}
bool Animator::isTriggerSet(const std::string& n) const {
    auto it = params_.find(n);
    return it != params_.end() && it->second.kind == AC::Trigger && it->second.value != 0;
}

void Animator::Play(const std::string& st) {
    if (!load()) return;
    if (!ctrl_->state(st)) {
        Log::info("Animator.Play: state '" + st + "' does not exist (" + object().path() + ")");
        return;
    }
    enter(st);
}

// Events at time 0 are fired here because Step leaves out the start of its interval and would miss
// them.
void Animator::enter(const std::string& st) {
    state_ = st;
    time_ = 0;
    apply();
    fireEvents(0, 0, true);
}

// Fires the events in the interval from `from`, exclusive unless includeFrom is set, up to and
// including `to`. Consecutive steps share an endpoint, and leaving out the start keeps an event
// there from firing twice.
void Animator::fireEvents(double from, double to, bool includeFrom) {
    const AC::State* s = ctrl_ ? ctrl_->state(state_) : nullptr;
    if (!s || s->events.empty()) return;
    const std::string current = state_;
    auto fire = [&](const AC::Event& e) {
        Object* t = targetOf(e.path);
        if (!t) {
            Log::error("animation event " + e.component + "." + e.method + ": no object \"" + e.path + "\" under " + object().path());
            return;
        }
        MethodCall call{Ref<Object>(t), e.component, e.method, e.argument};
        call.invoke();
    };
    // Collected first: an event may change the state or the controller.
    std::vector<const AC::Event*> due;
    if (s->loop && s->length > 0) {
        for (auto& e : s->events) {
            // Every time t + n·length in the interval.
            double first = std::ceil((from - e.time) / s->length);
            // Starts at the first pass that can reach the interval. With length 2, an event at 0.5
            // and a step from 1.9 to 4.6, n starts at 1: 2.5 and 4.5 are due, 6.5 ends the loop. A
            // long step can thus fire one event several times.
            for (double n = std::max(0.0, first);; n += 1) {
                double at = e.time + n * s->length;
                if (at > to) break;
                if (at > from || (includeFrom && at == from)) due.push_back(&e);
            }
        }
    } else {
        for (auto& e : s->events)
            if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to) due.push_back(&e);
    }
    for (auto* e : due) {
        // Once a handler has moved to another state or dropped the controller, the remaining
        // events no longer apply.
        if (state_ != current || !ctrl_) break;
        fire(*e);
    }
}

// Takes at most one transition. Those from "any" are tried first, then those from the current
// state, each group in the controller's order, so the order decides when several would hold.
bool Animator::takeTransition() {
    const AC::State* s = ctrl_->state(state_);
    auto holds = [&](const AC::Condition& c) {
        auto it = params_.find(c.parameter);
        // A condition on an unknown parameter never holds, so its transition is not taken.
        if (it == params_.end()) return false;
        float v = it->second.value;
        switch (c.mode) {
        case AC::Condition::IfTrue: return v != 0;
        case AC::Condition::IfFalse: return v == 0;
        case AC::Condition::Equals: return v == c.threshold;
        case AC::Condition::NotEqual: return v != c.threshold;
        case AC::Condition::Greater: return v > c.threshold;
        case AC::Condition::Less: return v < c.threshold;
        }
        return false;
    };
    auto tryOne = [&](const AC::Transition& t) {
        // Without this, an "any" transition whose conditions remain true would restart its own
        // target state on each step.
        if (t.from == "any" && t.to == state_ && !t.canTransitionToSelf) return false;
        // exitTime is a fraction of the state's length: 0.75 of a length of 2 waits until 1.5. As
        // time_ is not wrapped for loops, the test stays true after the first pass.
        if (t.exitTime && s && time_ < *t.exitTime * s->length) return false;
        for (auto& c : t.conditions)
            if (!holds(c)) return false;
        // Triggers are spent only once all conditions hold, so a refused transition leaves them
        // set. They are cleared before enter, whose events may set them anew for the next
        // transition.
        for (auto& c : t.conditions)
            if (auto it = params_.find(c.parameter); it != params_.end() && it->second.kind == AC::Trigger) it->second.value = 0;
        enter(t.to);
        return true;
    };
    for (auto& t : ctrl_->transitions)
        if (t.from == "any" && tryOne(t)) return true;
    for (auto& t : ctrl_->transitions)
        if (t.from == state_ && tryOne(t)) return true;
    return false;
}

void Animator::Step(double dt) {
    if (!ctrl_) return;
    const AC::State* s = ctrl_->state(state_);
    if (!s) return;
    double before = time_;
    // time_ keeps growing through loops; apply wraps it for the pose, while fireEvents needs the
    // unwrapped value to see which passes were crossed.
    time_ += dt * s->speed;
    apply();
    fireEvents(before, time_, false);
    // An event may have removed the controller or deactivated the object, so both are tested after
    // the events.
    if (ctrl_ && object().activeInHierarchy()) takeTransition();
}

void Animator::LateUpdate() {
    const Clock& c = world().clock();
    // The component's speed is applied here and the state's in Step: 0.1 s at speed 2 in a state
    // of speed 0.5 advances 0.1 s.
    Step((updateMode == AnimatorUpdateMode::UnscaledTime ? c.unscaledDeltaTime : c.deltaTime) * speed);
}

void Animator::apply() {
    const AC::State* s = ctrl_ ? ctrl_->state(state_) : nullptr;
    if (!s) return;
    double t = time_;
    // At time 5 with length 2, a looping state is sampled at 1 and any other holds its end at 2.
    if (s->length > 0) t = s->loop ? std::fmod(time_, s->length) : std::min(time_, s->length);
    for (auto& c : s->curves) {
        Object* o = targetOf(c.path);
        if (!o) continue;
        std::vector<float> v = c.at(t);
        if (v.empty()) continue;
        auto at = [&](size_t i, float dflt) { return i < v.size() ? v[i] : dflt; };
        // Position curves are offsets from the rest position, whereas the other properties are
        // written as absolute values.
        Vec3 rest = rest_.count(c.path) ? rest_[c.path] : Vec3{};
        switch (c.property) {
        case AC::Property::position: o->localPosition = {rest.x + at(0, 0), rest.y + at(1, 0), rest.z + at(2, 0)}; break;
        case AC::Property::positionX: o->localPosition.x = rest.x + v[0]; break;
        case AC::Property::positionY: o->localPosition.y = rest.y + v[0]; break;
        case AC::Property::scale:
            // A single value scales x and y alike; z changes only when the curve supplies a third.
            o->localScale = {v[0], at(1, v[0]), at(2, o->localScale.z)};
            break;
        case AC::Property::scaleX: o->localScale.x = v[0]; break;
        case AC::Property::scaleY: o->localScale.y = v[0]; break;
        case AC::Property::alpha:
            // A CanvasGroup takes the alpha alone; without one it goes to the Image and the Text,
            // whichever are present.
            if (auto* g = o->GetComponent<CanvasGroup>()) {
                g->alpha = v[0];
            } else {
                if (auto* i = o->GetComponent<Image>()) i->color.a = v[0];
                if (auto* x = o->GetComponent<Text>()) x->color.a = v[0];
            }
            break;
        case AC::Property::color: {
            Color col{v[0], v[1], v[2], at(3, 1)};
            if (auto* i = o->GetComponent<Image>()) i->color = col;
            if (auto* x = o->GetComponent<Text>()) x->color = col;
            break;
        }
        case AC::Property::fillAmount:
            if (auto* i = o->GetComponent<Image>()) i->fillAmount = v[0];
            break;
        // Curves yield floats, so 0.5 is the threshold between inactive and active.
        case AC::Property::active: SetActiveSelf(o, v[0] >= 0.5f); break;
        }
    }
}

}  // namespace eng
