/*
 * Gives engine tests two components to observe. Recorder appends its lifecycle callbacks to one
 * shared list as "label.Event", and its fields and methods serve as targets for references and
 * bound calls. Clicker holds such calls and runs them in list order.
 */
#pragma once
// Small components that record what the engine does to them.
#include <string>
#include <vector>

#include "engine/method_call.hpp"
#include "engine/object.hpp"
#include "engine/world.hpp"

namespace probe {

// One list serves the whole process, across translation units. Nothing here empties it, so a test
// reading it must allow for entries from earlier tests.
inline std::vector<std::string>& calls() {
    static std::vector<std::string> v;
    return v;
}

struct Recorder : eng::Component {
    std::string label = "r";
    int counter = 0;
    eng::Ref<eng::Object> buddy;
    eng::Ref<Recorder> other;
    std::vector<int> numbers;
    int updates = 0;

    void note(const char* what) { calls().push_back(label + "." + what); }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    // Counted rather than noted, so frames do not fill the shared list.
    void Update() override { ++updates; }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationPause(bool p) override { note(p ? "Pause" : "Resume"); }
    void Bump() { ++counter; }
    void Add(int n) { counter += n; }
    std::string Label() { return label; }

    static void describe(eng::Describe<Recorder>& d) {
        d.field("label", &Recorder::label);
        d.field("counter", &Recorder::counter);
        d.field("buddy", &Recorder::buddy);
        d.field("other", &Recorder::other);
        d.field("numbers", &Recorder::numbers);
        d.method("Bump", &Recorder::Bump);
        d.method("Add", &Recorder::Add);
        d.method("Label", &Recorder::Label);
    }
};

struct Clicker : eng::Component {
    std::vector<eng::MethodCall> onClick;
    void Click() {
        for (auto& c : onClick) c.invoke();
    }
    static void describe(eng::Describe<Clicker>& d) {
        d.field("onClick", &Clicker::onClick);
        d.method("Click", &Clicker::Click);
    }
};

}  // namespace probe
