// Lines on the automation pipe, one command each, against a small world. Commands that would
// run the clock for long, end the session or write files where the input says are left out:
// they do what they are asked, and asking is the point of them.
#include <nlohmann/json.hpp>

#include "engine/automation/command_processor.hpp"
#include "engine/prefs.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "fuzz_support.hpp"

namespace {

struct Rig {
    eng::Prefs prefs;
    eng::World world{eng::World::Options{fuzzing::scratchDir("automation"), {}, false, 1798675200}};
    eng::automation::WorldHost host{world, &prefs};
    eng::automation::CommandProcessor processor{host};
    Rig() {
        world.makeCurrent();
        eng::Prefs::setCurrent(&prefs);
        eng::Object* root = world.createObject("Root");
        world.createObject("Label", root)->AddComponent<eng::Text>()->text = "hello";
        world.createObject("Button", root)->AddComponent<eng::Button>();
        world.frame(1.0 / 30);
    }
};

// Long runs of the clock, the end of the session and files named by the input.
bool leftOut(std::string_view line) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(line);
    } catch (const std::exception&) {
        return false;  // not a command: the processor's to refuse
    }
    if (!j.is_object()) return false;
    const auto op = j.find("op");
    if (op == j.end() || !op->is_string()) return false;
    const std::string name = op->get<std::string>();
    if (name == "quit" || name == "screenshot") return true;
    if (name == "advance" || name == "resume") {
        // A few frames are fine; hours of them only make the run slow.
        const auto seconds = j.find(name == "advance" ? "seconds" : "away");
        const auto fps = j.find("fps");
        if (seconds == j.end() || !seconds->is_number() || seconds->get<double>() > 1) return true;
        if (fps != j.end() && (!fps->is_number() || fps->get<double>() > 60)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    fuzzing::quietLog();
    std::string_view input = fuzzing::text(data, size);
    while (!input.empty()) {
        const auto nl = input.find('\n');
        const std::string_view line = input.substr(0, nl);
        input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
        if (leftOut(line)) continue;
        const std::string answer = rig.processor.handleLine(line);
        // Every line gets one answer, and it is JSON.
        const auto j = nlohmann::json::parse(answer);
        if (!j.is_object() || !j.contains("ok")) __builtin_trap();
    }
    return 0;
}
