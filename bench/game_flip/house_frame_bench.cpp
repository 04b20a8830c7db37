// One frame of the house logic with twenty houses in progress, every timer running.
#include <benchmark/benchmark.h>

#include "bench_support/gameplay_scene.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/market/in_game_values_holder.hpp"
#include "game/renovation/current_active_houses.hpp"

// Runs only tuning, panel and houses, without the listing and controller that buildGameplayScene
// adds. The panel's text and image fields are left unset here.
static void BM_FrameWithTwentyHouses(benchmark::State& state) {
    eng::Log::setEcho(false);
    eng::World world;
    world.createObject("Tuning")->AddComponent<game::InGameValuesHolder>();
    auto* panel = world.createObject("Panel")->AddComponent<game::CurrentActiveHouses>();
    for (int i = 0; i < 20; ++i) {
        auto* h = world.createObject("House")->AddComponent<game::HouseBaseValueHolder>();
        h->houseID = "hr3c2_" + std::to_string(100000 + i);
        benchsupport::runEveryJob(*h);
        // The panel takes a reference to the object that carries the component, hence the step
        // back through object().
        panel->activeHouses.push_back(eng::Ref<eng::Object>(&h->object()));
        // Just one of the twenty houses is made current.
        if (i == 0) h->MakeThisHouseCurrent();
    }
    // Start-up work falls into this untimed frame.
    world.frame(1.0 / 30);
    for (auto _ : state) world.frame(1.0 / 30);
}
BENCHMARK(BM_FrameWithTwentyHouses);
