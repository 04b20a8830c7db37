#pragma once
// A signed-in player with the rental portfolio, the houses in progress panel and whatever
// flip-house records a test adds. Months last 1,000 s so the times read easily.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.hpp"
#include "game/flip/house_base_value_holder.hpp"
#include "game/renovation/current_active_houses.hpp"
#include "game/rental/player_rent_house_logic.hpp"
#include "game_profile/game_world.hpp"

namespace rental_test {

using namespace game;

constexpr int32_t kMonth = 1000;
constexpr int64_t kNow = 1798675200;  // the server time the clock is set to

struct RentalWorld {
    explicit RentalWorld(const std::string& name) : g(name) {
        g.signInByDevice();
        eng::Object* o = g.world.createObject("PlayerRentHouseLogic");
        o->SetActive(false);  // wakes once its settings are in, as from the scene
        rentals = o->AddComponent<PlayerRentHouseLogic>();
        rentals->monthInSeconds = kMonth;
        rentals->evictTime = 300;
        rentals->fixEmergencyTime = 200;
        rentals->monthToFixEmergency = 2;
        rentals->chanceToPastDue = 15;
        rentals->timeInterval = 1e9f;  // steps only where a test makes them; frames alone take none
        rentals->chanceToIncreaseValue = 60;
        rentals->minMonthToProcEmergencyEvent = 2;
        rentals->maxMonthToProcEmergencyEvent = 6;
        rentals->monthToChangePropertyValue = 3;
        for (int32_t e = 1; e <= 8; ++e)
            rentals->emergencyEvents.push_back(RentHouseEmergencyEventInfo{
                static_cast<RentHouseEvent>(e), "Emergency " + std::to_string(e), 10.0f, 20.0f,
                eng::Picture("emergency_" + std::to_string(e))});
        o->SetActive(true);
        panel = g.world.createObject("CurrentActiveHouse")->AddComponent<CurrentActiveHouses>();
        g.world.frame(1.0 / 30);
    }

    // A house in progress with its flip-house record.
    HouseBaseValueHolder* house(const std::string& id, int32_t value = 100000, int32_t spent = 120000,
                                int32_t space = 1500) {
        eng::Object* o = g.world.createObject(id);
        auto* h = o->AddComponent<HouseBaseValueHolder>();
        h->isTemplate = false;
        h->houseID = id;
        h->valueNumber = value;
        h->spentNumber = spent;
        h->space = space;
        panel->activeHouses.push_back(eng::Ref<eng::Object>(o));
        return h;
    }

    // A record as a purchase for rent makes it, at price 100,000.
    RentHouse& addRental(const std::string& id, int32_t term = 1) {
        rentals->AddRentHouse(id, term, 100000, "3", "2", "1,250", "12 Elm Street", true);
        return rentals->RentHouses.back();
    }

    std::string storedRentals() {
        g.settle();
        auto data = g.data();
        auto it = data.find("renthouse");
        return it == data.end() ? "" : it->second;
    }

    gametest::GameWorld g;
    PlayerRentHouseLogic* rentals = nullptr;
    CurrentActiveHouses* panel = nullptr;
};

}  // namespace rental_test
