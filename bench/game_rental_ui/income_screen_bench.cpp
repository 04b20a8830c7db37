// The income property screen's two-second refresh with 500 rentals on screen.
#include <benchmark/benchmark.h>

#include "engine/log.hpp"
#include "engine/ui/image.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/rental/income_property_screen.hpp"
#include "game/rental/player_rent_house_logic.hpp"

static void BM_IncomeScreenRefreshWith500Rows(benchmark::State& state) {
    eng::Log::setEcho(false);
    eng::World world;
    world.makeCurrent();
    auto* rentals = world.createObject("Rentals")->AddComponent<game::PlayerRentHouseLogic>();
    eng::Object* houses = world.createObject("Houses");
    // Handed out by i % 4 below, so each status gets 125 of the 500 rows.
    const game::RentHouseStatus kinds[] = {game::RentHouseStatus::IS_RENTED, game::RentHouseStatus::PAST_DUE,
                                           game::RentHouseStatus::IS_ENDED, game::RentHouseStatus::IS_EVICT};
    for (int i = 0; i < 500; ++i) {
        eng::Object* o = world.createObject("House", houses);
        o->AddComponent<eng::Image>()->sprite = eng::Picture("hg3c2");
        auto* h = o->AddComponent<game::HouseBaseValueHolder>();
        // The rental below carries the same id, such as hg3c2_100007 for i = 7, so each rental has
        // its house in the scene.
        h->houseID = "hg3c2_" + std::to_string(100000 + i);
        h->houseImage = o->GetComponent<eng::Image>();
        h->valueNumber = 100000 + 37 * i;
        h->spentNumber = 90000;
        game::RentHouse r;
        r.houseId = h->houseID;
        r.status = kinds[i % 4];
        r.buyPrice = r.housePrice = 80000;
        r.paymentPerMonth = 550;
        // Gives 0, 550 or 1100 to collect. Since 3 and 4 share no factor, each status meets each
        // amount within 12 rows: i = 5 is PAST_DUE with 1100.
        r.collectPayment = (i % 3) * 550;
        r.leaseTerm = 2;
        r.rent_endTime = 24 * 60;
        r.rent_nextCollected = 60;
        rentals->RentHouses.push_back(r);
    }
    // Instantiated once the list is complete, so its rows can be built in the single frame that
    // follows.
    eng::Object* screenObject = world.Instantiate(*world.prefab("IncomeProperty"));
    auto* screen = screenObject->GetComponent<game::IncomePropertyScreen>();
    world.frame(1.0 / 30);
    // An error reported before the loop keeps the loop from running at all.
    if (screen->childs.size() != 500) state.SkipWithError("the rows were not built");
    // No world frame runs here, so the time is that of the refresh call alone.
    for (auto _ : state) screen->ForceQuickUpdateUI();
}
BENCHMARK(BM_IncomeScreenRefreshWith500Rows)->Unit(benchmark::kMillisecond);
