#pragma once
#include <functional>
#include <string>

#include "engine/describe.hpp"

namespace eng::automation {

// How the automation interface reaches the backend. The backend client layer registers one
// as a World service (world.setService<BackendHook>(...)); without it the `backend` and
// `fault` commands answer "not available".
//
// Both produce the whole answer of the command: {"ok": true, ...} or
// {"ok": false, "error": "..."} (a backend error also carries its "code").
class BackendHook {
public:
    virtual ~BackendHook() = default;
    // Runs an operation as the signed-in player through the game's client, so planned
    // faults apply. `reply` runs once, on the main thread, in a later frame.
    virtual void call(const std::string& operation, const Json& args, std::function<void(Json answer)> reply) = 0;
    // Plans a fault from the command's arguments (operation, error, message, times, latency).
    virtual Json fault(const Json& args) = 0;
};

}  // namespace eng::automation
