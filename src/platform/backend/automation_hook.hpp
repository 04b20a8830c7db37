#pragma once
#include "engine/automation/backend_hook.hpp"
#include "platform/backend/backend_client.hpp"

namespace plat {

// The automation interface's way to the backend: the game's own client, so a planned fault
// applies to the checks as it does to the game.
class BackendAutomationHook : public eng::automation::BackendHook {
public:
    explicit BackendAutomationHook(BackendClient& client) : client_(client) {}
    void call(const std::string& operation, const Json& args, std::function<void(Json answer)> reply) override;
    Json fault(const Json& args) override;

private:
    BackendClient& client_;
};

}  // namespace plat
