// A new player's rental in the real game, months long: bought for rent and done up, leased to
// the best tenant from the open house, months skipped while the game is away (the server's
// clock passing them too), rent collected and an emergency repaired through taps, and a
// restart that finds the rental as it was left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/game_driver.hpp"
#include "engine/format.hpp"

using e2e::Game;
using e2e::Json;
using e2e::kCanvas;
using e2e::kSpecRows;
using e2e::kSpecTimers;
using e2e::kWorkshop;
using e2e::kRentals;
using e2e::kWallet;

namespace {

const std::string kIncome = kCanvas + "/IncomeProperty";
const std::string kReport = kCanvas + "/EmergencyReport";
const char* const kValues[] = {"paintValue", "flooringValue", "bathroomValue", "kitchenValue", "roofValue", "curbValue"};

constexpr int64_t kMonth = 3600;  // the game month of the scene's rental settings
constexpr int kIsRented = 0, kNeedEmergencyRepair = 5, kIsEmergencyRepair = 6;

// The rentals without the time of the next emergency: scheduling it changes nothing that is
// saved at once, so the stored form may lack it and a start schedules its own.
Json withoutSchedule(Json rentals) {
    for (Json& r : rentals) r.erase("rent_nextEventTime");
    return rentals;
}

struct Landlord {
    Game& g;

    Json rentals() { return g.get(kRentals, "PlayerRentHouseLogic", "RentHouses"); }
    Json rental() { return rentals()[0]; }
    int64_t clock() { return g.get(kRentals, "PlayerRentHouseLogic", "time").get<int64_t>(); }
    int cash() { return g.get(kWallet, "PlayerDataWarehouse", "cash").get<int>(); }
    Json backend(const std::string& operation) {
        return g.ask({{"op", "backend"}, {"operation", operation}, {"args", Json::object()}})["reply"];
    }
    double serverTime() { return e2e::utcSeconds(backend("GetServerTime")["Time"].get<std::string>()); }
    int backendCash() { return backend("FetchPlayerInventoryAndCurrencies")["VirtualCurrency"]["CH"].get<int>(); }
    Json stored() { return e2e::storedRentals(g); }
    void away(double seconds) { e2e::away(g, seconds); }
    std::string row() {
        const std::vector<std::string> rows = g.find("IncomePropertyScreen_HouseUI");
        return rows.size() == 1 ? rows[0] : "";
    }
};

using RentalSession = e2e::GameTest;

TEST_F(RentalSession, LeasedCollectedRepairedOverMonthsAndFoundAgainAfterARestart) {
    Json leftBehind;
    double serverTimeAtQuit = 0;
    int64_t clockAtQuit = 0;
    std::string houseID;
    {
        Game g(data, dir / "first.txt");
        Landlord p{g};
        const e2e::Bought bought = e2e::buyFirstListing(g, e2e::Purpose::Rent);
        ASSERT_FALSE(bought.house.empty());
        houseID = bought.houseID;
        ASSERT_EQ(p.rental()["status"], 1) << "FREE until a tenant is found";
        g.advance(1);

        // One spec done up by the player alone, its work finishing while the game is away.
        ASSERT_EQ(g.tap(kCanvas + "/WorkshopButton"), kCanvas + "/WorkshopButton");
        g.advance(0.5);
        int spec = 0;
        while (spec < 6 && g.shown(kWorkshop + "/Specs/" + kSpecRows[spec] + "/Max")) ++spec;
        ASSERT_LT(spec, 6);
        const float specBefore = g.get(bought.house, "HouseBaseValueHolder", kValues[spec]).get<float>();
        ASSERT_TRUE(e2e::buyFirstTier(g, spec));
        g.advance(0.5);
        ASSERT_GT(g.get(bought.house, "HouseBaseValueHolder", kSpecTimers[spec]).get<float>(), 0);
        const float deadline = g.get(bought.house, "HouseBaseValueHolder", "mainTimer").get<float>();
        p.away(deadline + 5);
        EXPECT_GT(g.get(bought.house, "HouseBaseValueHolder", kValues[spec]).get<float>(), specBefore);

        // The deadline has passed: the open house, and its best tenant taken from the banner.
        // The lease's draws: the value changes in 10 months, no past due, the first
        // emergency two months in.
        const int offer = e2e::acceptBestOffer(g, {10, 99.0, 2 * kMonth});
        const int rent = static_cast<int>(static_cast<float>(offer) * 0.55f * 0.01f);
        ASSERT_GT(rent, 0);
        EXPECT_EQ(g.get(kCanvas + "/OfferBanner/Price", "Text", "text"), eng::formatN0(rent));
        g.advance(0.5);
        EXPECT_TRUE(g.shown(kIncome));
        Json lease = p.rental();
        const int64_t start = lease["rent_startTime"].get<int64_t>();
        EXPECT_EQ(lease["status"], kIsRented);
        EXPECT_EQ(lease["paymentPerMonth"], rent);
        EXPECT_EQ(lease["collectPayment"], 2 * rent);
        EXPECT_EQ(lease["rent_endTime"], start + 12 * kMonth);
        EXPECT_EQ(lease["rent_pastDueTime"], 0);
        ASSERT_EQ(lease["rent_nextEventTime"], start + 2 * kMonth) << "the scripted draws went elsewhere";
        EXPECT_EQ(lease["rent_nextValueChangeTime"], start + 10 * kMonth);
        // The rental clock runs on the server's time.
        EXPECT_NEAR(p.serverTime(), static_cast<double>(p.clock()), 2.0);

        // Three months and a bit away: the server's clock moves with the game's, three months'
        // rent accrue, and the emergency due at the second month is reported.
        const double serverBefore = p.serverTime();
        p.away(3 * kMonth + 60);
        EXPECT_GE(p.serverTime() - serverBefore, 3 * kMonth + 60);
        EXPECT_NEAR(p.serverTime(), static_cast<double>(p.clock()), 2.0);
        lease = p.rental();
        EXPECT_EQ(lease["collectPayment"], 5 * rent);
        EXPECT_EQ(lease["rent_nextCollected"], start + 4 * kMonth);
        ASSERT_EQ(lease["status"], kNeedEmergencyRepair);
        EXPECT_EQ(lease["rent_emergencyEndContractTime"], start + 4 * kMonth);
        const int repairCost = lease["emergencyCost"].get<int>();
        ASSERT_GT(repairCost, 0);

        // Rent collected from its row: the cash rises on screen and on the backend.
        ASSERT_TRUE(g.until([&] { return !p.row().empty(); }, 0.25));
        const std::string row = p.row();
        EXPECT_EQ(g.get(row + "/Card/CollectButton/Amount", "Text", "text"), eng::formatN0(5 * rent));
        const int cashBefore = p.cash();
        ASSERT_EQ(g.tap(row + "/Card/CollectButton"), row + "/Card/CollectButton");
        EXPECT_EQ(p.cash(), cashBefore + 5 * rent);
        EXPECT_EQ(g.get(kCanvas + "/TopBar/CashPanel/CashText", "Text", "text"), eng::formatN0(cashBefore + 5 * rent));
        ASSERT_TRUE(g.closeAdvert());  // collecting rent shows one
        EXPECT_TRUE(g.until([&] { return p.backendCash() == cashBefore + 5 * rent; }, 0.25));

        // The emergency repaired through its report, paid in cash, and done after its time.
        ASSERT_TRUE(g.until([&] { return g.shown(row + "/Card/FixEmergencyButton"); }, 0.25));
        ASSERT_EQ(g.tap(row + "/Card/FixEmergencyButton"), row + "/Card/FixEmergencyButton");
        ASSERT_TRUE(g.until([&] { return g.shown(kReport); }, 0.25));
        EXPECT_EQ(g.get(kReport + "/Window/CostRow/Cost", "Text", "text"), eng::formatN0(repairCost));
        ASSERT_EQ(g.tap(kReport + "/Window/YesButton"), kReport + "/Window/YesButton");
        g.advance(0.5);
        EXPECT_FALSE(g.shown(kReport));
        EXPECT_EQ(p.cash(), cashBefore + 5 * rent - repairCost);
        EXPECT_EQ(p.rental()["status"], kIsEmergencyRepair);
        p.away(900 + 60);  // the repair's length in the scene
        lease = p.rental();
        EXPECT_EQ(lease["status"], kIsRented);
        EXPECT_EQ(lease["emergencyEvt"], 0);
        EXPECT_EQ(lease["collectPayment"], 0);
        EXPECT_EQ(lease["totalEarn"], 5 * rent);
        EXPECT_GT(lease["rent_nextEventTime"].get<int64_t>(), p.clock()) << "the next emergency is scheduled";
        EXPECT_EQ(lease["emergencyEvents"].size(), 7u);
        EXPECT_TRUE(g.until([&] { return p.backendCash() == p.cash(); }, 0.25));
        ASSERT_TRUE(g.until([&] { return withoutSchedule(p.stored()) == withoutSchedule(p.rentals()); }, 0.25))
            << "the backend has the rentals as they are\n" << p.stored().dump() << "\n" << p.rentals().dump();
        leftBehind = p.stored();
        clockAtQuit = p.clock();
        serverTimeAtQuit = p.serverTime();
        EXPECT_EQ(g.quit(), 0) << g.errors();
    }

    // The next start goes on from the server's time, not back to today's date, and finds the
    // rental as it was left.
    Game g(data, dir / "second.txt");
    Landlord p{g};
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && p.clock() >= clockAtQuit; }, 0.25, 40)) << g.errors();
    ASSERT_TRUE(g.closeAdvert());  // every start after the first shows one
    EXPECT_GE(p.serverTime(), serverTimeAtQuit);
    EXPECT_LT(p.serverTime(), serverTimeAtQuit + 60);
    g.advance(2.5);
    const Json found = p.rentals();
    EXPECT_EQ(withoutSchedule(found), withoutSchedule(leftBehind));
    ASSERT_EQ(found.size(), 1u);
    if (leftBehind[0]["rent_nextEventTime"] == 0) {
        const int64_t next = found[0]["rent_nextEventTime"].get<int64_t>() - p.clock();
        EXPECT_GE(next, 2 * kMonth - 5) << "scheduled again on the first step";
        EXPECT_LT(next, 6 * kMonth);
    } else {
        EXPECT_EQ(found[0]["rent_nextEventTime"], leftBehind[0]["rent_nextEventTime"]);
    }
    const Json houses = g.get(e2e::kPanel, "CurrentActiveHouses", "activeHouses");
    ASSERT_EQ(houses.size(), 1u);
    EXPECT_EQ(g.get(houses[0].get<std::string>(), "HouseBaseValueHolder", "houseID"), houseID);
    EXPECT_EQ(p.cash(), p.backendCash());
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

}  // namespace
