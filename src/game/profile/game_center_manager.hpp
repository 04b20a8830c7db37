#pragma once
// Signs the device's local user in to the platform's game-center service when it starts.
// Nothing else in the game uses it; it only leaves a log line.
#include <functional>

#include "engine/component.hpp"

namespace game {

// The platform's game-center local user, a service of the world on platforms that have one.
class GameCenterLocalUser {
public:
    virtual ~GameCenterLocalUser() = default;
    // `done` runs later on the main thread with whether the user is signed in.
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
};

class GameCentermanager : public eng::Component {
public:
    void Start() override;
    static void describe(eng::Describe<GameCentermanager>&) {}
};

}  // namespace game
