// One frame of the game scene's logic with twenty houses in progress: every house's clock,
// the house panel, the scene controller's per-frame work (gray fade, swipe detection) and a
// listing of generated entries.
#include <benchmark/benchmark.h>

#include "bench_support/gameplay_scene.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "game/market/house_value_updater.hpp"

namespace {

void BM_MarketFrameWithTwentyHouses(benchmark::State& state) {
    eng::Log::setEcho(false);
    eng::Random random(11);
    eng::Random::setCurrent(&random);
    eng::World world;
    world.makeCurrent();
    const benchsupport::GameplayScene scene = benchsupport::buildGameplayScene(
        world, 20,
        [&](eng::Object*, eng::Object* panel) {
            benchsupport::label(world, panel, "RentValue")->object().AddComponent<game::HouseValueUpdater>();
        },
        nullptr);
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 30);  // slides over, panel delays run
    for (auto _ : state) world.frame(1.0 / 30);
    state.counters["listingEntries"] = static_cast<double>(scene.entries->childCount() - 1);
    eng::Random::setCurrent(nullptr);
}
BENCHMARK(BM_MarketFrameWithTwentyHouses);

}  // namespace
