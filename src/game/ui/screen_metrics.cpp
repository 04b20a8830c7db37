/*
 * Returns a copy of the world's screen metrics, or the defaults without a world or service.
 */
#include "game/ui/screen_metrics.hpp"

#include "engine/world.hpp"

namespace game {

ScreenMetrics currentScreen() {
    if (eng::World* w = eng::World::currentOrNull())
        if (auto* s = w->service<ScreenMetrics>()) return *s;
    return ScreenMetrics{};
}

}  // namespace game
