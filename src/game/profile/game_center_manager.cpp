#include "game/profile/game_center_manager.hpp"

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace game {

void GameCentermanager::Start() {
    auto* user = world().service<GameCenterLocalUser>();
    if (!user) {
        // A platform without a game center cannot sign the user in.
        eng::Log::info("Failed to authenticate");
        return;
    }
    user->Authenticate([](bool success) { eng::Log::info(success ? "GameCenterSuccess" : "Failed to authenticate"); });
}

ENG_COMPONENT(GameCentermanager);

}  // namespace game
