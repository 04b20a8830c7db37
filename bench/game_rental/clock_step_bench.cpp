// One step of the rental clock over 500 leases, with the stored form the step saves.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/rental/player_rent_house_logic.hpp"

namespace {

constexpr int kRentals = 500;
constexpr int32_t kMonth = 3600;
constexpr int64_t kStart = 1798675200;

struct Portfolio {
    eng::World world;
    eng::Random random{3};
    game::PlayerRentHouseLogic* rentals = nullptr;

    Portfolio() {
        eng::Log::setEcho(false);
        eng::Random::setCurrent(&random);
        rentals = world.createObject("Rentals")->AddComponent<game::PlayerRentHouseLogic>();
        rentals->monthInSeconds = kMonth;
        rentals->monthToChangePropertyValue = 1;
        rentals->chanceToIncreaseValue = 60;
        for (int i = 0; i < kRentals; ++i) {
            const std::string id = "hr3c2_" + std::to_string(100000 + i);
            auto* h = world.createObject("House")->AddComponent<game::HouseBaseValueHolder>();
            h->isTemplate = false;
            h->houseID = id;
            h->valueNumber = 150000;
            h->space = 1500;
            game::RentHouse r;
            r.houseId = id;
            r.status = game::RentHouseStatus::IS_RENTED;
            r.paymentPerMonth = 825;
            r.leaseTerm = 10;
            r.rent_startTime = r.rent_lastCollected = kStart;
            r.rent_nextCollected = kStart + kMonth;
            r.rent_endTime = 253402300799;  // never within the run
            r.rent_nextValueChangeTime = 253402300799;
            rentals->RentHouses.push_back(r);
        }
        rentals->time = kStart;
        world.frame(1.0 / 30);
    }
    ~Portfolio() { eng::Random::setCurrent(nullptr); }
};

// Every lease passes one month boundary: 500 months added and the list stored.
void BM_RentalClockStepMonthEach(benchmark::State& state) {
    Portfolio p;
    for (auto _ : state) {
        p.rentals->time += kMonth;
        p.rentals->UpdateAllCurrentData();
        benchmark::DoNotOptimize(p.rentals->GetSaveData());
    }
}
BENCHMARK(BM_RentalClockStepMonthEach)->Unit(benchmark::kMicrosecond);

// The worst step: every house also changes value, each found among the scene's records.
void BM_RentalClockStepValueChangeEach(benchmark::State& state) {
    Portfolio p;
    for (auto& r : p.rentals->RentHouses) r.rent_nextValueChangeTime = kStart;
    for (auto _ : state) {
        p.rentals->time += kMonth;
        p.rentals->UpdateAllCurrentData();
        benchmark::DoNotOptimize(p.rentals->GetSaveData());
    }
}
BENCHMARK(BM_RentalClockStepValueChangeEach)->Unit(benchmark::kMicrosecond);

// A step with nothing due: the common case between boundaries.
void BM_RentalClockStepNothingDue(benchmark::State& state) {
    Portfolio p;
    for (auto _ : state) {
        p.rentals->time += 1;
        if (p.rentals->time >= kStart + kMonth - 1) p.rentals->time = kStart;
        p.rentals->UpdateAllCurrentData();
    }
}
BENCHMARK(BM_RentalClockStepNothingDue)->Unit(benchmark::kMicrosecond);

}  // namespace
