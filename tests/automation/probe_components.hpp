/*
 * Gives the tests a component whose fields run from a bool and 64-bit integers to containers, a
 * nested struct and references. The describe() functions tie names to members, and the commands
 * use these names. Some methods leave a trace that a test can look at afterwards: a label, an
 * inactive object or a raised counter.
 */
#pragma once
// A component with a field of every described kind, for driving the command processor.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/object.hpp"

namespace autotest {

enum class Mood { Calm, Busy, Broke };

struct Address {
    std::string street;
    int number = 0;
    static void describe(eng::Describe<Address>& d) {
        d.field("street", &Address::street);
        d.field("number", &Address::number);
    }
};

struct AutoProbe : eng::Component {
    bool flag = false;
    int32_t count = 0;
    int64_t big = 0;
    float ratio = 0.5f;
    double precise = 0;
    std::string label;
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    std::map<std::string, int> scores;
    Address address;
    eng::Ref<eng::Object> buddy;
    eng::Ref<AutoProbe> peer;

    // The counter is shared by all probes and outlives any world, so a test should compare it with
    // an earlier value.
    static int& quits() {
        static int n = 0;
        return n;
    }
    int Add(int a, int b) { return a + b; }
    void Rename(std::string s) { label = std::move(s); }
    void Crash() { eng::Ref<eng::Object> none; none->name = "x"; }
    // Switches off the whole object, so a button below it disappears too.
    void ClosePopup() { object().SetActive(false); }
    void OnApplicationQuit() override { ++quits(); }

    // The order of the field calls is the order in a dump, and a test compares that list exactly.
    static void describe(eng::Describe<AutoProbe>& d) {
        d.field("flag", &AutoProbe::flag);
        d.field("count", &AutoProbe::count);
        d.field("big", &AutoProbe::big);
        d.field("ratio", &AutoProbe::ratio);
        d.field("precise", &AutoProbe::precise);
        d.field("label", &AutoProbe::label);
        d.field("mood", &AutoProbe::mood);
        d.field("numbers", &AutoProbe::numbers);
        d.field("scores", &AutoProbe::scores);
        d.field("address", &AutoProbe::address);
        d.field("buddy", &AutoProbe::buddy);
        d.field("peer", &AutoProbe::peer);
        d.method("Add", &AutoProbe::Add);
        d.method("Rename", &AutoProbe::Rename);
        d.method("Crash", &AutoProbe::Crash);
        d.method("ClosePopup", &AutoProbe::ClosePopup);
    }
};

}  // namespace autotest
