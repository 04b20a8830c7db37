// backend and fault: through the hook the backend client layer registers.
#include <cmath>
#include <memory>

#include "engine/automation/backend_hook.hpp"
#include "engine/automation/commands.hpp"
#include "engine/world.hpp"

namespace eng::automation::detail {

namespace {
constexpr double kBackendTimeoutSeconds = 30;

BackendHook& hookOf(World& w) {
    auto* hook = w.service<BackendHook>();
    if (!hook) throw CommandError("not available");
    return *hook;
}
}  // namespace

Json backend(CommandProcessor& p, const Json& c) {
    BackendHook& hook = hookOf(p.world());
    std::string operation = stringArg(c, "operation");
    Json args = c.value("args", Json::object());
    // A null args counts the same as a missing one; another kind that is not an object is refused
    // below.
    if (args.is_null()) args = Json::object();
    if (!args.is_object()) throw CommandError("\"args\" must be an object");

    // The reply may come after the timeout, when this command has long answered.
    auto answer = std::make_shared<std::optional<Json>>();
    // The callback shares ownership of the slot, so it stays valid after this function has
    // returned. Only the first reply is kept.
    hook.call(operation, args, [answer](Json a) {
        if (!*answer) *answer = std::move(a);
    });
    const double dt = 1.0 / p.defaultFps;
    // The limit is counted in frames, not in wall time: 30 s at 30 fps is 900 frames.
    const auto limit = static_cast<int64_t>(std::ceil(kBackendTimeoutSeconds * p.defaultFps));
    // One frame at a time, so the command ends with the frame that brings the reply.
    for (int64_t i = 0; i < limit && !*answer; ++i) p.runFrames(1, dt);
    if (!*answer) {
        *answer = Json();  // a late reply is dropped
        throw CommandError("the backend did not answer " + operation + " within 30 s");
    }
    Json a = std::move(**answer);
    // handle() passes on an answer that has "ok" as it is but adds "ok": true to one without, so a
    // malformed reply would look like a success.
    if (!a.is_object() || !a.contains("ok")) throw CommandError("the backend hook gave no answer object");
    return a;
}

Json fault(CommandProcessor& p, const Json& c) {
    BackendHook& hook = hookOf(p.world());
    Json args = c;
    // The op only names the command; the hook gets the fault's own arguments.
    args.erase("op");
    Json a = hook.fault(args);
    if (!a.is_object() || !a.contains("ok")) throw CommandError("the backend hook gave no answer object");
    return a;
}

}  // namespace eng::automation::detail
