#include "platform/backend/automation_hook.hpp"

#include <memory>

namespace plat {

void BackendAutomationHook::call(const std::string& operation, const Json& args, std::function<void(Json)> reply) {
    auto once = std::make_shared<std::function<void(Json)>>(std::move(reply));
    client_.call(
        operation, args.is_null() ? Json::object() : args,
        [once](const Json& r) { (*once)(Json{{"ok", true}, {"reply", r}}); },
        [once](const BackendError& e) { (*once)(Json{{"ok", false}, {"error", e.message}, {"code", e.code}}); });
}

Json BackendAutomationHook::fault(const Json& args) {
    if (!args.is_object() || !args.contains("operation") || !args["operation"].is_string())
        return Json{{"ok", false}, {"error", "fault needs \"operation\""}};
    const Json& error = args.value("error", Json(0));
    const Json& times = args.value("times", Json(1));
    const Json& latency = args.value("latency", Json(0.0));
    if (!error.is_number_integer() || error.get<int64_t>() < 0)
        return Json{{"ok", false}, {"error", "\"error\" must be a backend error code (0 for a late answer only)"}};
    if (!times.is_number_integer() || times.get<int64_t>() < 1)
        return Json{{"ok", false}, {"error", "\"times\" must be a whole number of at least 1"}};
    if (!latency.is_number() || latency.get<double>() < 0)
        return Json{{"ok", false}, {"error", "\"latency\" must be a number of seconds"}};
    std::string message = args.value("message", std::string());
    client_.faults().add(args["operation"].get<std::string>(), error.get<int>(), message, times.get<int>(),
                         latency.get<double>());
    return Json{{"ok", true}, {"remaining", client_.faults().remaining(args["operation"].get<std::string>())}};
}

}  // namespace plat
