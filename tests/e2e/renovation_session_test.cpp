// A new player renovates the first house through taps in the real game: a personal job, a
// second job refused until its crew is hired, a job finished with gems, a restart in the middle
// of the work, and the last job running out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/game_driver.hpp"

using e2e::Game;
using e2e::Json;
using RenovationSession = e2e::GameTest;

namespace {

using e2e::kCanvas;
using e2e::kTiers;
using e2e::kWorkshop;
using e2e::kPanel;
const std::string kSuggestion = kCanvas + "/NeedMoreWorkers";
const std::string kCrewCards = kCanvas + "/Crew/Workers/Viewport/Cards/";

// The workshop's rows, the record's fields for them and the crew that works on each.
struct Spec {
    const char* row;
    const char* value;
    const char* timer;
    const char* crew;
};
const Spec kSpecs[] = {
    {"Paint", "paintValue", "paintTimer", "PaintingCrew"},
    {"Flooring", "flooringValue", "flooringTimer", "FloorLayers"},
    {"Bathroom", "bathroomValue", "bathroomTimer", "BathroomSpecialist"},
    {"Kitchen", "kitchenValue", "kitchenTimer", "KitchenSpecialist"},
    {"Roof", "roofValue", "roofTimer", "Roofers"},
    {"Curb", "curbValue", "curbTimer", "Landscaper"},
};

struct Player {
    Game& g;
    std::string house;

    Json record(const std::string& field) { return g.get(house, "HouseBaseValueHolder", field); }
    int gems() { return g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "gems").get<int>(); }
    int cash() { return g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int>(); }
    std::vector<std::string> icons() { return g.find("WrokerManagerHUD"); }

    void openWorkshop() {
        ASSERT_EQ(g.tap(kCanvas + "/WorkshopButton"), kCanvas + "/WorkshopButton");
        g.advance(0.5);
        ASSERT_TRUE(g.shown(kWorkshop));
    }
    // Buys the first tier the popup offers.
    void buyTier() {
        ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/FixUpgradePopup"); }));
        for (const char* tier : {"Standard", "Improved", "Highend"})
            if (g.shown(kTiers + tier)) {
                ASSERT_EQ(g.tap(kTiers + tier + "/Buy"), kTiers + tier + "/Buy");
                g.advance(1);
                return;
            }
        FAIL() << "no tier offered";
    }
    // Each buyer's offer, and whether its requests still wait for this spec.
    std::vector<int> offers() { return record("OfferPrices").get<std::vector<int>>(); }
    std::vector<bool> waitingFor(int spec) {
        std::vector<bool> out;
        for (const Json& requests : record("BuyerRequests")) {
            const std::string key = std::to_string(spec);
            out.push_back(requests.contains(key) && requests[key].get<bool>());
        }
        return out;
    }
};

// A finished spec raises its value, the house's value, and the offer of every buyer who asked
// for it; the other offers stay.
void expectJobDone(Player& p, int spec, float valueBefore, int houseBefore, const std::vector<int>& offersBefore,
                   const std::vector<bool>& asked) {
    EXPECT_GT(p.record(kSpecs[spec].value).get<float>(), valueBefore) << kSpecs[spec].row;
    EXPECT_GT(p.record("valueNumber").get<int>(), houseBefore);
    const std::vector<int> offers = p.offers();
    ASSERT_EQ(offers.size(), offersBefore.size());
    const std::vector<bool> still = p.waitingFor(spec);
    for (size_t b = 0; b < offers.size(); ++b) {
        if (asked[b]) {
            EXPECT_GT(offers[b], offersBefore[b]) << "buyer " << b;
            EXPECT_FALSE(still[b]) << "buyer " << b;
        } else {
            EXPECT_EQ(offers[b], offersBefore[b]) << "buyer " << b;
        }
    }
}

TEST_F(RenovationSession, PersonalJobCrewHireGemFinishRestartAndCompletion) {
    int personal = -1, crewed = -1;
    double storedTimer = 0, savedAt = 0;
    std::vector<int> hiredKinds;
    {
        Game g(data, dir / "first.txt");
        const e2e::Bought bought = e2e::buyFirstListing(g, e2e::Purpose::Sale);
        ASSERT_FALSE(bought.house.empty());
        Player p{g, bought.house};
        g.advance(1);

        // The two specs not at their best yet.
        p.openWorkshop();
        for (int s = 0; s < 6 && crewed < 0; ++s) {
            if (g.shown(kWorkshop + "/Specs/" + kSpecs[s].row + "/Max")) continue;
            (personal < 0 ? personal : crewed) = s;
        }
        ASSERT_GE(crewed, 0);

        // The first job is the player's own.
        const int cashBefore = p.cash();
        ASSERT_NE(g.tap(kWorkshop + "/Specs/" + kSpecs[personal].row + "/Button"), "");
        p.buyTier();
        EXPECT_LT(p.cash(), cashBefore);
        EXPECT_GT(p.record(kSpecs[personal].timer).get<float>(), 0);
        ASSERT_EQ(p.icons().size(), 1u);
        EXPECT_TRUE(g.get(p.icons()[0], "WrokerManagerHUD", "isPersonal").get<bool>());

        // A second job at the same time needs its crew: the suggestion leads to the crew screen,
        // and the hire back to the job.
        p.openWorkshop();
        ASSERT_NE(g.tap(kWorkshop + "/Specs/" + kSpecs[crewed].row + "/Button"), "");
        g.advance(0.5);
        ASSERT_TRUE(g.shown(kSuggestion));
        EXPECT_NE(g.get(kSuggestion + "/Window/Message", "Text", "text").get<std::string>().find("Hire the"),
                  std::string::npos);
        ASSERT_NE(g.tap(kSuggestion + "/Window/ConfirmButton"), "");
        g.advance(0.5);
        const std::string card = kCrewCards + kSpecs[crewed].crew;
        ASSERT_TRUE(g.shown(card));
        const int cashBeforeHire = p.cash();
        ASSERT_EQ(g.tap(card + "/Face/HireButton"), card + "/Face/HireButton");
        g.advance(1.5);
        EXPECT_LT(p.cash(), cashBeforeHire);
        hiredKinds = p.record("activeWorkerManagerEnum").get<std::vector<int>>();
        ASSERT_EQ(hiredKinds.size(), 1u);
        p.buyTier();
        EXPECT_GT(p.record(kSpecs[crewed].timer).get<float>(), 0);
        ASSERT_EQ(p.icons().size(), 2u);

        // The crew's job finished at once for gems.
        std::string crewIcon;
        for (const auto& icon : p.icons())
            if (!g.get(icon, "WrokerManagerHUD", "isPersonal").get<bool>()) crewIcon = icon;
        ASSERT_NE(crewIcon, "");
        const float valueBefore = p.record(kSpecs[crewed].value).get<float>();
        const int houseBefore = p.record("valueNumber").get<int>();
        const std::vector<int> offersBefore = p.offers();
        const std::vector<bool> asked = p.waitingFor(crewed);
        const int gemsBefore = p.gems();
        ASSERT_EQ(g.tap(crewIcon), crewIcon);
        g.advance(0.5);
        ASSERT_TRUE(g.shown(kCanvas + "/FinishTaskNow"));
        const int price = std::stoi(g.get(kCanvas + "/FinishTaskNow/Window/Price", "Text", "text").get<std::string>());
        ASSERT_NE(g.tap(kCanvas + "/FinishTaskNow/Window/BuyButton"), "");
        ASSERT_TRUE(g.until([&] { return p.icons().size() == 1; }));
        EXPECT_EQ(p.gems(), gemsBefore - price);
        expectJobDone(p, crewed, valueBefore, houseBefore, offersBefore, asked);

        // The record as the next start reads it.
        const std::string houseID = p.record("houseID").get<std::string>();
        ASSERT_TRUE(g.until([&] {
            Json d = g.ask({{"op", "backend"}, {"operation", "GetUserData"}, {"args", Json::object()}})["reply"]["Data"];
            for (auto& [k, v] : d.items())
                if (k.rfind(houseID, 0) == 0) {
                    storedTimer = Json::parse(v["Value"].get<std::string>())[kSpecs[personal].timer].get<double>();
                    savedAt = e2e::utcSeconds(v["LastUpdated"].get<std::string>());
                    return true;
                }
            return false;
        }));
        ASSERT_GT(storedTimer, 10);
        EXPECT_EQ(g.quit(), 0) << g.errors();
    }

    // Away with the game closed, in the middle of the personal job.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Game g(data, dir / "second.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay(); }));
    const double sceneAt = g.time;
    ASSERT_TRUE(g.until([&] { return !g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty(); }));
    Player p{g, g.get(kPanel, "CurrentActiveHouses", "activeHouses")[0].get<std::string>()};
    // The job lost the time between the last save and the server's clock now, then ran on for
    // the frames since.
    const double away = g.get("/Gameplay/GameController", "GameController", "d").get<double>() - savedAt;
    EXPECT_GE(away, 2);
    const float timer = p.record(kSpecs[personal].timer).get<float>();
    EXPECT_LE(timer, storedTimer - away + 0.05);
    EXPECT_GE(timer, storedTimer - away - (g.time - sceneAt) - 0.05);
    EXPECT_EQ(p.record("activeWorkerManagerEnum").get<std::vector<int>>(), hiredKinds);
    // The strip is rebuilt once the restored house is made current.
    g.until([&] { return !p.icons().empty(); }, 0.25, 5);
    ASSERT_EQ(p.icons().size(), 1u);
    EXPECT_TRUE(g.get(p.icons()[0], "WrokerManagerHUD", "isPersonal").get<bool>());

    // The personal job runs out on its own.
    const float valueBefore = p.record(kSpecs[personal].value).get<float>();
    const int houseBefore = p.record("valueNumber").get<int>();
    const std::vector<int> offersBefore = p.offers();
    const std::vector<bool> asked = p.waitingFor(personal);
    g.advance(timer + 1);
    ASSERT_TRUE(g.until([&] { return p.icons().empty(); }, 0.5));
    expectJobDone(p, personal, valueBefore, houseBefore, offersBefore, asked);
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

}  // namespace
