#pragma once
#include <string>

#include "engine/world.hpp"
#include "platform/backend/backend_client.hpp"

namespace game {

// The player the backend has signed in, empty before the sign-in (or with no backend).
inline std::string signedInPlayerId() {
    const eng::World* world = eng::World::currentOrNull();
    const auto* client = world ? world->service<plat::BackendClient>() : nullptr;
    return client && client->isSignedIn() ? client->playerId() : std::string();
}

}  // namespace game
