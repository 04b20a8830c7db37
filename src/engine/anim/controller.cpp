/*
 * Turns controller JSON into checked AnimatorController values and computes the eased curve values
 * played from them. loadAnimatorController finds or reads the file and hands the JSON to
 * parseAnimatorController, which builds parameters first, then states with their curves and
 * events, then the entry and the transitions, since later parts refer to earlier ones by name. The
 * small readers throw Fail with the place in the document, and the parser puts the controller's
 * name in front. Curve::at relies on the key order and equal widths that readCurve enforces.
 * Loaded controllers stay in a process-wide cache under a mutex.
 */
#include "engine/anim/controller.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace eng {

// Maps the share t of the way between two keys to a share of the value change. t is clamped to
// 0..1, yet the result may leave that range: inBack at 0.5 gives about -0.09, and outBack goes
// past 1 before it settles.
float ease(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float pi = 3.14159265f;
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    switch (e) {
    case Ease::linear: return t;
    // Holds 0 until the very end, so the earlier key's value stays until the later key's time.
    case Ease::step: return t < 1 ? 0.f : 1.f;
    case Ease::inQuad: return t * t;
    case Ease::outQuad: return 1 - (1 - t) * (1 - t);
    case Ease::inOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::inCubic: return t * t * t;
    case Ease::outCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::inOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::inBack: return c3 * t * t * t - c1 * t * t;
    case Ease::outBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    // Four parabolas of the same steepness, each shifted in t and raised so that neighbours meet
    // at 1. At t = 1 the last one gives 7.5625 * (0.125 / 2.75)^2 + 0.984375 = 0.015625 + 0.984375
    // = 1.
    case Ease::outBounce: {
        constexpr float n = 7.5625f, d = 2.75f;
        if (t < 1 / d) return n * t * t;
        if (t < 2 / d) {
            t -= 1.5f / d;
            return n * t * t + 0.75f;
        }
        if (t < 2.5f / d) {
            t -= 2.25f / d;
            return n * t * t + 0.9375f;
        }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    case Ease::inOutSine: return -(std::cos(pi * t) - 1) / 2;
    }
    return t;
}

std::vector<float> AnimatorController::Curve::at(double t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().t) return keys.front().v;
    if (t >= keys.back().t) return keys.back().v;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key &a = keys[i], &b = keys[i + 1];
        // Of two keys at the same time, the strict comparison passes over the first, so a curve
        // with keys at 0, 1, 1 and 2 jumps at t = 1 to the value of the second one.
        if (t < b.t) {
            float u = b.t > a.t ? static_cast<float>((t - a.t) / (b.t - a.t)) : 1.f;
            float e = ease(b.ease, u);
            std::vector<float> v(a.v.size());
            // Indexes b.v by the size of a.v, which holds because readCurve refuses keys of
            // different widths.
            for (size_t k = 0; k < v.size(); ++k) v[k] = a.v[k] + (b.v[k] - a.v[k]) * e;
            return v;
        }
    }
    return keys.back().v;
}

namespace {

// Carries the place of the error but no controller name; parseAnimatorController catches it and
// adds the name, so this type does not leave the parser.
struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw Fail(where + ": " + what); }

const std::pair<const char*, Ease> kEases[] = {
    {"linear", Ease::linear},     {"step", Ease::step},         {"inQuad", Ease::inQuad},       {"outQuad", Ease::outQuad},
    {"inOutQuad", Ease::inOutQuad}, {"inCubic", Ease::inCubic}, {"outCubic", Ease::outCubic},   {"inOutCubic", Ease::inOutCubic},
    {"inBack", Ease::inBack},     {"outBack", Ease::outBack},   {"outBounce", Ease::outBounce}, {"inOutSine", Ease::inOutSine},
};

// Bounds how many numbers a key's v may hold for a property: position takes 1 to 3, color 3 or 4,
// so its alpha may be left out.
struct PropInfo {
    const char* name;
    AnimatorController::Property p;
    size_t minValues, maxValues;
};
const PropInfo kProps[] = {
    {"position", AnimatorController::Property::position, 1, 3}, {"position.x", AnimatorController::Property::positionX, 1, 1},
    {"position.y", AnimatorController::Property::positionY, 1, 1}, {"scale", AnimatorController::Property::scale, 1, 3},
    {"scale.x", AnimatorController::Property::scaleX, 1, 1},    {"scale.y", AnimatorController::Property::scaleY, 1, 1},
    {"alpha", AnimatorController::Property::alpha, 1, 1},       {"color", AnimatorController::Property::color, 3, 4},
    {"fillAmount", AnimatorController::Property::fillAmount, 1, 1}, {"active", AnimatorController::Property::active, 1, 1},
};

// Callers pass a null Json for a missing member, so a required number that is absent fails here
// just like one of the wrong type.
double number(const Json& j, const std::string& where) {
    if (!j.is_number()) fail(where, "expected a number");
    return j.get<double>();
}

// Refuses members outside the list, so a misspelt "lenght" is reported instead of silently leaving
// the default in place. It also makes sure that j is an object before the callers look up members
// in it.
void onlyMembers(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) fail(where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
            fail(where + "." + it.key(), "unknown member");
}

AnimatorController::Curve readCurve(const Json& j, const std::string& where) {
    onlyMembers(j, where, {"path", "property", "keys"});
    AnimatorController::Curve c;
    c.path = j.value("path", "");
    std::string prop = j.value("property", "");
    const PropInfo* info = nullptr;
    for (auto& p : kProps)
        if (prop == p.name) info = &p;
    if (!info) fail(where + ".property", "unknown property \"" + prop + "\"");
    c.property = info->p;
    // At least one key is required because the parser reads keys.back() to work out the clip
    // length.
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) fail(where + ".keys", "expected a list of keys");
    size_t width = 0;
    for (size_t i = 0; i < j["keys"].size(); ++i) {
        const Json& k = j["keys"][i];
        std::string kw = where + ".keys[" + std::to_string(i) + "]";
        onlyMembers(k, kw, {"t", "v", "ease"});
        AnimatorController::Key key;
        key.t = number(k.value("t", Json()), kw + ".t");
        const Json& v = k.value("v", Json());
        // A single number becomes a list of one, and a bool becomes 1 or 0, so that "active" can
        // be keyed with true and false.
        if (v.is_number()) key.v = {v.get<float>()};
        else if (v.is_boolean()) key.v = {v.get<bool>() ? 1.f : 0.f};
        else if (v.is_array())
            for (size_t n = 0; n < v.size(); ++n) key.v.push_back(static_cast<float>(number(v[n], kw + ".v")));
        else fail(kw + ".v", "expected a number or a list of numbers");
        if (key.v.size() < info->minValues || key.v.size() > info->maxValues)
            fail(kw + ".v", std::string("wrong number of values for ") + info->name);
        // The first key sets the width for the whole curve: [0, 0] followed by [1, 1, 1] is
        // refused, though scale accepts either length.
        if (i == 0) width = key.v.size();
        else if (key.v.size() != width) fail(kw + ".v", "every key of a curve needs the same number of values");
        // Equal times pass, which lets a curve jump; an earlier time would break the forward
        // search in Curve::at.
        if (i > 0 && key.t < c.keys.back().t) fail(kw + ".t", "keys must be in time order");
        std::string e = k.value("ease", "linear");
        auto it = std::find_if(std::begin(kEases), std::end(kEases), [&](auto& p) { return e == p.first; });
        if (it == std::end(kEases)) fail(kw + ".ease", "unknown ease \"" + e + "\"");
        // The first key's ease is checked but shapes nothing, as Curve::at uses the ease of the
        // key it moves towards.
        key.ease = it->second;
        c.keys.push_back(std::move(key));
    }
    return c;
}

}  // namespace

// A caller gets a complete controller or an exception that names the spot, such as "animator
// controller menu: states.Shown.curves[0].keys[1].t: keys must be in time order".
AnimatorController parseAnimatorController(const Json& j, const std::string& name) {
    AnimatorController c;
    c.name = name;
    try {
        onlyMembers(j, name, {"parameters", "entry", "states", "transitions"});
        if (j.contains("parameters")) {
            const Json& ps = j["parameters"];
            if (!ps.is_object()) fail("parameters", "expected an object");
            for (auto it = ps.begin(); it != ps.end(); ++it) {
                // Anything but a string becomes "", which matches no kind and ends in the same
                // error.
                std::string k = it.value().is_string() ? it.value().get<std::string>() : "";
                AnimatorController::ParamKind kind;
                if (k == "bool") kind = AnimatorController::Bool;
                else if (k == "int") kind = AnimatorController::Int;
                else if (k == "float") kind = AnimatorController::Float;
                else if (k == "trigger") kind = AnimatorController::Trigger;
                else fail("parameters." + it.key(), "expected \"bool\", \"int\", \"float\" or \"trigger\"");
                c.parameters[it.key()] = kind;
                // The map sorts by name, so the order in which the parameters were met is kept
                // separately.
                c.parameterOrder.push_back(it.key());
            }
        }
        if (!j.contains("states") || !j["states"].is_object() || j["states"].empty()) fail("states", "expected at least one state");
        for (auto it = j["states"].begin(); it != j["states"].end(); ++it) {
            std::string w = "states." + it.key();
            const Json& s = it.value();
            onlyMembers(s, w, {"length", "loop", "speed", "curves", "events"});
            AnimatorController::State st;
            st.name = it.key();
            st.loop = s.value("loop", false);
            st.speed = s.contains("speed") ? number(s["speed"], w + ".speed") : 1;
            // Time of the latest key or event, used as the length when none is given: keys up to
            // 0.4 and an event at 0.5 make a clip of 0.5. With neither it stays 0.
            double last = 0;
            if (s.contains("curves")) {
                if (!s["curves"].is_array()) fail(w + ".curves", "expected a list");
                for (size_t i = 0; i < s["curves"].size(); ++i) {
                    st.curves.push_back(readCurve(s["curves"][i], w + ".curves[" + std::to_string(i) + "]"));
                    last = std::max(last, st.curves.back().keys.back().t);
                }
            }
            if (s.contains("events")) {
                if (!s["events"].is_array()) fail(w + ".events", "expected a list");
                for (size_t i = 0; i < s["events"].size(); ++i) {
                    const Json& e = s["events"][i];
                    std::string ew = w + ".events[" + std::to_string(i) + "]";
                    onlyMembers(e, ew, {"time", "path", "component", "method", "argument"});
                    AnimatorController::Event ev;
                    ev.time = number(e.value("time", Json()), ew + ".time");
                    ev.path = e.value("path", "");
                    ev.component = e.value("component", "");
                    ev.method = e.value("method", "");
                    if (ev.component.empty() || ev.method.empty()) fail(ew, "needs a component and a method");
                    // A missing argument stays null, which is accepted; lists and objects are
                    // refused.
                    ev.argument = e.value("argument", Json());
                    if (!ev.argument.is_null() && !ev.argument.is_primitive()) fail(ew + ".argument", "must be a string, a number or a bool");
                    last = std::max(last, ev.time);
                    st.events.push_back(std::move(ev));
                }
                // Events may be written in any order; the stable sort keeps those with equal times
                // in the order of the list.
                std::stable_sort(st.events.begin(), st.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
            }
            st.length = s.contains("length") ? number(s["length"], w + ".length") : last;
            // Trips only on a written length, since last starts at 0 and never shrinks.
            if (st.length < 0) fail(w + ".length", "must not be negative");
            c.states[st.name] = std::move(st);
            // Noted during the walk because c.states is sorted by name and cannot tell which state
            // came first.
            if (c.entry.empty()) c.entry = it.key();
        }
        if (j.contains("entry")) {
            c.entry = j.value("entry", "");
            if (!c.state(c.entry)) fail("entry", "no state \"" + c.entry + "\"");
        }
        if (j.contains("transitions")) {
            if (!j["transitions"].is_array()) fail("transitions", "expected a list");
            for (size_t i = 0; i < j["transitions"].size(); ++i) {
                const Json& t = j["transitions"][i];
                std::string w = "transitions[" + std::to_string(i) + "]";
                onlyMembers(t, w, {"from", "to", "conditions", "exitTime", "canTransitionToSelf"});
                AnimatorController::Transition tr;
                tr.from = t.value("from", "");
                tr.to = t.value("to", "");
                // Every state has been read by now, so a transition may name any of them, wherever
                // it stands in the file.
                if (tr.from != "any" && !c.state(tr.from)) fail(w + ".from", "no state \"" + tr.from + "\"");
                if (!c.state(tr.to)) fail(w + ".to", "no state \"" + tr.to + "\"");
                if (t.contains("exitTime")) tr.exitTime = number(t["exitTime"], w + ".exitTime");
                tr.canTransitionToSelf = t.value("canTransitionToSelf", false);
                if (t.contains("conditions")) {
                    if (!t["conditions"].is_array()) fail(w + ".conditions", "expected a list");
                    for (size_t k = 0; k < t["conditions"].size(); ++k) {
                        const Json& cj = t["conditions"][k];
                        std::string cw = w + ".conditions[" + std::to_string(k) + "]";
                        onlyMembers(cj, cw, {"parameter", "if", "equals", "notEqual", "greater", "less"});
                        AnimatorController::Condition cond;
                        cond.parameter = cj.value("parameter", "");
                        auto p = c.parameters.find(cond.parameter);
                        if (p == c.parameters.end()) fail(cw + ".parameter", "no parameter \"" + cond.parameter + "\"");
                        using C = AnimatorController::Condition;
                        // The declared kind of the parameter decides which members are read: "if"
                        // for bools and triggers, a comparison for numbers.
                        if (p->second == AnimatorController::Bool || p->second == AnimatorController::Trigger) {
                            cond.mode = cj.value("if", true) ? C::IfTrue : C::IfFalse;
                            if (p->second == AnimatorController::Trigger && cond.mode == C::IfFalse)
                                fail(cw, "a trigger condition wants the trigger set");
                        } else {
                            const char* modes[] = {"equals", "notEqual", "greater", "less"};
                            C::Mode ms[] = {C::Equals, C::NotEqual, C::Greater, C::Less};
                            bool found = false;
                            for (int m = 0; m < 4; ++m)
                                if (cj.contains(modes[m])) {
                                    cond.mode = ms[m];
                                    // Thresholds are floats for int parameters too: "greater": 2
                                    // on an int becomes Greater with 2.0.
                                    cond.threshold = static_cast<float>(number(cj[modes[m]], cw + "." + modes[m]));
                                    found = true;
                                }
                            if (!found) fail(cw, "a number condition needs equals, notEqual, greater or less");
                        }
                        tr.conditions.push_back(std::move(cond));
                    }
                }
                // Such a transition would have nothing to wait for. An exitTime of 0 counts as
                // given, since the test asks whether the optional holds a value.
                if (tr.conditions.empty() && !tr.exitTime) fail(w, "a transition needs conditions or an exitTime");
                c.transitions.push_back(std::move(tr));
            }
        }
    } catch (const Fail& e) {
        throw std::runtime_error("animator controller " + name + ": " + e.what());
    } catch (const Json::exception& e) {
        throw std::runtime_error("animator controller " + name + ": " + e.what());
    }
    return c;
}

// Returns the cached controller if there is one, else reads and parses the file. The result is
// const because every caller asking for the same file shares it, and later edits to the file are
// not picked up while the process runs.
std::shared_ptr<const AnimatorController> loadAnimatorController(const std::filesystem::path& assetsDir, const std::string& name) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    auto file = assetsDir / "animators" / (name + ".json");
    // Normalised as text, without touching the disk, so that "a/./b" and "a/b" share one entry.
    std::string key = file.lexically_normal().string();
    {
        // The lock covers the lookup only, not the reading and parsing. Two threads that miss
        // together each parse the file, and the later store stays in the cache.
        std::lock_guard lock(m);
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    std::ifstream in(file);
    if (!in) throw std::runtime_error("animator controller " + name + ": cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    Json j;
    try {
        j = parseJsonText(text.str());
    } catch (const JsonTextError& e) {
        throw std::runtime_error("animator controller " + name + " (" + file.string() + "): " + e.what());
    }
    auto c = std::make_shared<const AnimatorController>(parseAnimatorController(j, name));
    std::lock_guard lock(m);
    // Reached only after a successful parse, so a file that was absent or broken is tried again on
    // the next call.
    cache[key] = c;
    return c;
}

}  // namespace eng
