/*
 * Lets a tool drive the backend client with JSON: call() forwards an operation and wraps either
 * outcome in an object with an "ok" field, while fault() checks a description of a fault and hands
 * it to the client's fault list. Bad arguments come back as an error reply, not an exception.
 */
#include "platform/backend/automation_hook.hpp"

#include <climits>
#include <cstdint>
#include <memory>

#include "backend/secrets.hpp"

namespace plat {

void BackendAutomationHook::call(const std::string& operation, const Json& args, std::function<void(Json)> reply) {
    // Both callbacks need the reply function, though only one outcome is expected; sharing it
    // avoids moving it into one and leaving the other empty.
    auto once = std::make_shared<std::function<void(Json)>>(std::move(reply));
    client_.call(
        operation, args.is_null() ? Json::object() : args,
        // The answer goes to a tool's output: tickets and tokens stay hidden, as in the log.
        [once](const Json& r) { (*once)(Json{{"ok", true}, {"reply", backend::withoutSecrets(r)}}); },
        [once](const BackendError& e) { (*once)(Json{{"ok", false}, {"error", e.message}, {"code", e.code}}); });
}

Json BackendAutomationHook::fault(const Json& args) {
    if (!args.is_object() || !args.contains("operation") || !args["operation"].is_string())
        return Json{{"ok", false}, {"error", "fault needs \"operation\""}};
    // The defaults stand in for absent fields only; a field of the wrong type is kept as it is and
    // caught by the checks below. The references keep the returned temporaries alive until the
    // function ends.
    const Json& error = args.value("error", Json(0));
    const Json& times = args.value("times", Json(1));
    const Json& latency = args.value("latency", Json(0.0));
    // Checked as the JSON holds them: a count that does not fit an int must not wrap.
    const auto fitsInt = [](const Json& v, std::int64_t lo) {
        // Unsigned values are compared in their own type, since a very large one would turn
        // negative as a signed 64-bit number. So 4294967297 is refused here, where get<int>()
        // would have made it 1.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
        return v.is_number_integer() && v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= INT_MAX;
    };
    if (!fitsInt(error, 0))
        return Json{{"ok", false}, {"error", "\"error\" must be a backend error code (0 for a late answer only)"}};
    if (!fitsInt(times, 1))
        return Json{{"ok", false}, {"error", "\"times\" must be a whole number from 1 to " + std::to_string(INT_MAX)}};
    if (!latency.is_number() || latency.get<double>() < 0)
        return Json{{"ok", false}, {"error", "\"latency\" must be a number of seconds"}};
    if (args.contains("message") && !args["message"].is_string())
        return Json{{"ok", false}, {"error", "\"message\" must be a string"}};
    std::string message = args.value("message", std::string());
    // Reached only after the checks above, so a refused request leaves the fault list unchanged.
    client_.faults().add(args["operation"].get<std::string>(), error.get<int>(), message, times.get<int>(),
                         latency.get<double>());
    return Json{{"ok", true}, {"remaining", client_.faults().remaining(args["operation"].get<std::string>())}};
}

}  // namespace plat
