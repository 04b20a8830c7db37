// advance, pause, resume, prefs, logs, random, screenshot and quit: the running app.
#include <cmath>
#include <limits>

#include "engine/automation/commands.hpp"
#include "engine/log.hpp"
#include "engine/prefs.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"

namespace eng::automation::detail {

namespace {
// A typo in seconds should not hang a session for days.
constexpr double kMaxFrames = 10'000'000;

// The fallback goes through the same check, so a defaultFps out of range is refused too. A rate of
// 0 would make the frame time 1/fps infinite.
double fpsArg(const Json& c, double fallback) {
    double fps = numberArg(c, "fps", fallback);
    if (fps <= 0 || fps > 1000) throw CommandError("\"fps\" must be above 0 and at most 1000");
    return fps;
}
}  // namespace

Json advance(CommandProcessor& p, const Json& c) {
    double seconds = numberArg(c, "seconds");
    double fps = fpsArg(c, p.defaultFps);
    if (seconds < 0) throw CommandError("\"seconds\" must not be negative");
    // The small allowance keeps 1 s at 30 fps at 30 frames despite rounding.
    double n = std::ceil(seconds * fps - 1e-9);
    // Tested while still a double, so the cast below is sure to fit. A part of a frame counts as a
    // whole one: 0.05 s at 30 fps is 1.5, so 2 frames run.
    if (n > kMaxFrames) throw CommandError("that is more than 10000000 frames");
    // For 0 seconds the allowance gives ceil(-1e-9), a negative zero, which max turns into a plain
    // 0.
    auto frames = static_cast<int64_t>(std::max(0.0, n));
    p.runFrames(frames, 1.0 / fps);
    // Read after the frames have run, so the answer shows the times they led to.
    const Clock& clock = p.world().clock();
    return Json{{"frames", frames}, {"time", clock.time}, {"realtime", clock.realtime}};
}

Json pause(CommandProcessor& p, const Json&) {
    p.host().pause();
    return Json::object();
}

Json resume(CommandProcessor& p, const Json& c) {
    double away = numberArg(c, "away", 0);
    if (away < 0) throw CommandError("\"away\" must not be negative");
    p.host().resume(away);
    return Json::object();
}

namespace {
// A key that is not set reads as null for both value and kind. A float is widened to double
// without rounding, so a stored 0.1 reads back as about 0.100000001.
Json prefsValue(const Prefs& store, const std::string& key) {
    auto v = store.get(key);
    if (!v) return Json{{"value", nullptr}, {"kind", nullptr}};
    if (auto* i = std::get_if<int>(&*v)) return Json{{"value", *i}, {"kind", "int"}};
    if (auto* f = std::get_if<float>(&*v)) return Json{{"value", static_cast<double>(*f)}, {"kind", "float"}};
    return Json{{"value", std::get<std::string>(*v)}, {"kind", "string"}};
}
}  // namespace

Json prefs(CommandProcessor&, const Json& c) {
    Prefs& store = Prefs::current();
    std::string key = stringArg(c, "key");
    if (key.empty()) throw CommandError("\"key\" must not be empty");
    // A missing value only reads the setting, while an explicit null deletes it; contains() tells
    // the two apart.
    if (c.contains("value")) {
        const Json& v = c["value"];
        if (v.is_null()) {
            store.deleteKey(key);
        } else if (v.is_number_integer() || v.is_number_unsigned()) {
            // Signed and unsigned numbers are each compared in their own type, since a huge
            // unsigned one read as signed could turn negative and pass. So 2147483647 is accepted
            // and 2147483648 refused.
            bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                               : (v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                                  v.get<int64_t>() <= std::numeric_limits<int>::max());
            if (!fits) throw CommandError("an int setting must fit in 32 bits");
            store.setInt(key, v.get<int>());
        } else if (v.is_number_float()) {
            // The way the number is written picks the kind: 1 is stored as an int, 1.0 as a float.
            store.setFloat(key, v.get<float>());
        } else if (v.is_string()) {
            store.setString(key, v.get<std::string>());
        } else {
            throw CommandError("a setting is an integer, a number, a string or null, not " + jsonKind(v));
        }
        // Written at once: a tool may stop the process right after, so it must hear of a
        // value that lives in memory only.
        if (!store.save())
            throw CommandError("the setting is kept in memory only: " + store.file().string() + " could not be written");
    }
    // Read back from the store rather than echoed, so the answer shows the value and kind now
    // held, or nulls after a delete.
    return prefsValue(store, key);
}

Json logs(CommandProcessor&, const Json& c) {
    double since = numberArg(c, "since", 0);
    if (since < 0 || since != std::floor(since)) throw CommandError("\"since\" must be a line number");
    // Compared before the cast: a huge number does not fit a line index.
    const size_t count = Log::count();
    // Asking from exactly count is allowed and gives no new lines, so a tool can poll by passing
    // the last next as since. With 12 lines logged, 12 is accepted and 13 refused.
    if (since > static_cast<double>(count))
        throw CommandError("\"since\" is past the last line (the next is " + std::to_string(count) + ")");
    auto first = static_cast<size_t>(since);
    Json lines = Json::array();
    // Numbers the lines from first on and ends one past the last one returned, which becomes next.
    size_t i = first;
    auto levelName = [](LogLevel level) {
        switch (level) {
            case LogLevel::Error: return "error";
            case LogLevel::Debug: return "debug";
            case LogLevel::Normal: break;
        }
        return "normal";
    };
    for (auto& l : Log::lines(first))
        lines.push_back(Json{{"index", i++}, {"level", levelName(l.level)}, {"text", l.text}});
    return Json{{"lines", std::move(lines)}, {"next", i}};
}

Json random(CommandProcessor&, const Json& c) {
    auto it = c.find("draws");
    if (it == c.end() || !it->is_array()) throw CommandError("\"draws\" must be a list of numbers");
    // Gathered in full before the generator is touched, so one bad entry leaves the pending draws
    // as they were.
    std::vector<double> draws;
    for (auto& d : *it) {
        if (!d.is_number()) throw CommandError("\"draws\" must be a list of numbers");
        draws.push_back(d.get<double>());
    }
    Random::current().script(std::move(draws));
    return Json{{"pending", Random::current().pendingScripted()}};
}

Json screenshot(CommandProcessor& p, const Json& c) {
    std::string file = stringArg(c, "file");
    std::string error;
    // The host's own reason is passed on; the general text stands in when it gives none.
    if (!p.host().screenshot(file, error)) throw CommandError(error.empty() ? "the screenshot failed" : error);
    return Json{{"file", file}};
}

Json quit(CommandProcessor& p, const Json&) {
    // The session is marked as ended while this command is still running, so quit itself answers
    // ok and only later commands are refused.
    p.finish();
    return Json::object();
}

}  // namespace eng::automation::detail
