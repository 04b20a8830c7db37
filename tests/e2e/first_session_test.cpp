// A new player's first two starts of the real game, driven through its automation pipe: sign
// in by device, load, buy a house through taps, come back later and find it again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/game_driver.hpp"
#include "engine/format.hpp"

using e2e::Game;
using e2e::Json;
using e2e::timerSeconds;
using e2e::utcSeconds;
namespace fs = std::filesystem;

namespace {

using e2e::kDetails;
using e2e::kListing;
using e2e::kPanel;
using e2e::kPurpose;
const std::string kTimer = kPanel + "/Panel/Deadline/Timer";

// The house screen says which house it shows: the only one in progress, kept for sale.
void expectHouseNamed(Game& g, const std::string& address) {
    EXPECT_EQ(g.get(kPanel + "/Info/Address", "Text", "text"), address);
    EXPECT_EQ(g.get(kPanel + "/Info/Place", "Text", "text"), "1 / 1");
    EXPECT_EQ(g.get(kPanel + "/Info/Purpose/Label", "Text", "text"), "FOR SALE");
}

using FirstSession = e2e::GameTest;

TEST_F(FirstSession, NewPlayerLoadsBuysAHouseAndFindsItAgainAfterTimeAway) {
    std::string houseKey, houseID, address;
    double storedMainTimer = 0, savedAt = 0;
    int32_t price = 0;
    {
        Game g(data, dir / "first.txt");
        ASSERT_TRUE(g.process->started());
        // Each picture's address arrives a second late, so the bar has to wait for every one.
        g.ask({{"op", "fault"}, {"operation", "GetAssetBundleURL"}, {"error", 0}, {"times", 20}, {"latency", 1.0}});
        const int houses = g.get("/InGameValuesHolder", "InGameValuesHolder", "numberOfHousesToPredict").get<int>();
        ASSERT_GT(houses, 1);

        // Loading: the bar never passes the bundles that are here, stops at each one's share
        // until the next arrives, and its label reads whole percents.
        std::set<long> stops;
        bool barSeen = false;
        ASSERT_TRUE(g.until([&] {
            if (g.inGameplay()) return true;
            if (!g.shown("/Start/Canvas/LoadingCanvas")) return false;
            barSeen = true;
            const float ceiling = g.get("/BundlesManager", "BundlesManager", "progressAdditions").get<float>();
            const float at = g.get("/Start/LoadingManager", "LoadingManager", "percentage").get<float>();
            const bool moving = g.get("/Start/LoadingManager", "LoadingManager", "beginLoading").get<bool>();
            EXPECT_LE(at, ceiling + 1e-3f);
            EXPECT_EQ(g.get("/Start/Canvas/LoadingCanvas/LoadingBar/LoadingPercentage", "Text", "text"),
                      eng::formatF0(at) + "%");
            if (!moving && ceiling > 0 && ceiling < 100) {
                EXPECT_NEAR(at, ceiling, 1e-3f);
                stops.insert(std::lround(ceiling * 100));
            }
            return false;
        }));
        EXPECT_TRUE(barSeen);
        std::set<long> expected;
        for (int k = 1; k < houses; ++k) expected.insert(std::lround(100.0 * k / houses * 100));
        EXPECT_EQ(stops, expected);

        // The game scene takes over the same bar, full, until the listing opens: one bar.
        const std::string overlay = "/Gameplay/Canvas/LoadingOverlay";
        EXPECT_TRUE(g.shown(overlay));
        EXPECT_EQ(g.get(overlay + "/LoadingBar/LoadingFiller", "Image", "fillAmount").get<float>(), 1.0f);
        EXPECT_EQ(g.get(overlay + "/LoadingBar/LoadingPercentage", "Text", "text"), "100%");
        EXPECT_TRUE(g.find("LoadingFiller").empty());

        // With no house in progress the listing opens, one entry per predicted house, sorted
        // by price as it opens and still so after the sorter's second pass.
        ASSERT_TRUE(g.until([&] { return g.shown(kListing); }, 1.0 / 30));
        closeOffer(g);
        auto prices = [&] {
            std::vector<int32_t> out;
            for (const auto& e : g.find("HouseAttributesLogic")) out.push_back(g.get(e, "HouseAttributesLogic", "price").get<int32_t>());
            return out;
        };
        const std::vector<int32_t> opened = prices();
        EXPECT_TRUE(std::is_sorted(opened.begin(), opened.end()));
        g.advance(g.get(kListing + "/Scroll", "HouseListingAutosort", "autosortDelay").get<double>() + 0.5);
        EXPECT_EQ(prices(), opened);
        std::vector<std::string> entries = g.find("HouseAttributesLogic");
        ASSERT_EQ(entries.size(), static_cast<size_t>(houses));
        int32_t previous = 0;
        for (const auto& e : entries) {
            const std::string picture = g.get(e + "/Card/Picture", "Image", "sprite").get<std::string>();
            EXPECT_TRUE(std::regex_match(picture, std::regex(R"(h[gr]\d+c[1-4])"))) << e << " " << picture;
            const int32_t p = g.get(e, "HouseAttributesLogic", "price").get<int32_t>();
            EXPECT_GE(p, previous) << e;
            previous = p;
            EXPECT_EQ(g.get(e + "/Card/Price", "Text", "text"), eng::formatN0(p)) << e;
            EXPECT_TRUE(std::regex_match(g.get(e + "/Card/Bedrooms", "Text", "text").get<std::string>(), std::regex(R"(\d+bd)")));
            EXPECT_TRUE(std::regex_match(g.get(e + "/Card/Bathrooms", "Text", "text").get<std::string>(), std::regex(R"(\d+ba)")));
            EXPECT_NE(g.get(e + "/Card/Address", "Text", "text"), "");
        }

        EXPECT_TRUE(g.shown("/Gameplay/Canvas/DefaultBG"));

        // The cheapest house, bought through its details screen and kept for sale.
        const std::string entry = entries.front();
        price = g.get(entry, "HouseAttributesLogic", "price").get<int32_t>();
        address = g.get(entry + "/Card/Address", "Text", "text").get<std::string>();
        const int32_t cash = g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>();
        ASSERT_GE(cash, price);
        ASSERT_EQ(g.tap(entry + "/Card/DetailsButton"), entry + "/Card/DetailsButton");
        ASSERT_TRUE(g.shown(kDetails));
        const std::vector<std::string> gauges = g.find("HouseSpecsApplier");
        ASSERT_EQ(gauges.size(), 6u);
        g.advance(0.1);
        std::vector<float> early;
        for (const auto& gauge : gauges) early.push_back(g.get(gauge + "/Bar/Fill", "Image", "fillAmount").get<float>());
        g.advance(2);
        for (size_t i = 0; i < gauges.size(); ++i) {
            const float target = g.get(gauges[i], "HouseSpecsApplier", "fillerConvertedValue").get<float>();
            const float now = g.get(gauges[i] + "/Bar/Fill", "Image", "fillAmount").get<float>();
            // It stops in the first frame that reaches its value.
            EXPECT_GE(now, target) << gauges[i];
            EXPECT_LT(now, target + 1.0f / 30 + 1e-4f) << gauges[i];
            if (target > 0.1f) {
                EXPECT_LT(early[i], now) << gauges[i] << " fills over time";
            }
        }
        // Back leaves the details for the listing, as the screen's close button does.
        EXPECT_NE(g.ask({{"op", "back"}})["hit"], nullptr);
        g.advance(0.5);
        EXPECT_FALSE(g.shown(kDetails));
        EXPECT_TRUE(g.shown(kListing));
        ASSERT_EQ(g.tap(entry + "/Card/DetailsButton"), entry + "/Card/DetailsButton");
        g.advance(0.5);
        ASSERT_NE(g.tap(kDetails + "/HouseDetails/BuyButton"), "");
        g.advance(0.5);
        ASSERT_TRUE(g.shown(kPurpose));
        // Nothing is paid until the purpose is chosen, so the screen may be left.
        EXPECT_TRUE(g.shown(kPurpose + "/Window/CloseButton"));
        EXPECT_EQ(g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>(), cash);
        ASSERT_NE(g.tap(kPurpose + "/HousePurpose/Select/SaleButton"), "");
        ASSERT_TRUE(g.until([&] { return !g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty(); }));
        g.advance(1);
        EXPECT_FALSE(g.shown(kListing));
        EXPECT_FALSE(g.shown(kDetails));
        EXPECT_FALSE(g.shown("/Gameplay/Canvas/DefaultBG"));
        EXPECT_EQ(g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>(), cash - price);
        EXPECT_EQ(g.get("/Gameplay/Canvas/TopBar/CashPanel/CashText", "Text", "text"), eng::formatN0(cash - price));

        // The house screen shows it with its deadline running.
        const std::string house = g.get(kPanel, "CurrentActiveHouses", "activeHouses")[0].get<std::string>();
        houseID = g.get(house, "HouseBaseValueHolder", "houseID").get<std::string>();
        EXPECT_EQ(g.get(house, "Image", "sprite"), houseID.substr(0, houseID.find('_')));
        EXPECT_EQ(g.get(kPanel + "/Panel/Spent/Amount", "Text", "text"), eng::formatN0(price));
        EXPECT_NE(g.get(kPanel + "/Panel/Value/Amount", "Text", "text"), "0");
        expectHouseNamed(g, address);
        const int before = timerSeconds(g.get(kTimer, "Text", "text").get<std::string>());
        ASSERT_GT(before, 0);
        g.advance(3);
        const int after = timerSeconds(g.get(kTimer, "Text", "text").get<std::string>());
        EXPECT_GE(before - after, 2);
        EXPECT_LE(before - after, 4);

        // The record the backend keeps, as the next start will read it.
        ASSERT_TRUE(g.until([&] {
            Json d = g.ask({{"op", "backend"}, {"operation", "GetUserData"}, {"args", Json::object()}})["reply"]["Data"];
            for (auto& [k, v] : d.items())
                if (k.rfind(houseID, 0) == 0) {
                    houseKey = k;
                    storedMainTimer = Json::parse(v["Value"].get<std::string>())["mainTimer"].get<double>();
                    savedAt = utcSeconds(v["LastUpdated"].get<std::string>());
                    return true;
                }
            return false;
        }));
        EXPECT_EQ(g.quit(), 0) << g.errors();

        // The terminal told an operator what matters, not each step: no bare picture keys,
        // numbers or per-bundle lines.
        std::istringstream terminal(g.errors());
        for (std::string line; std::getline(terminal, line);) {
            const std::string text = line.substr(line.rfind("] ") == std::string::npos ? 0 : line.rfind("] ") + 2);
            EXPECT_FALSE(std::regex_match(text, std::regex(R"(h[gr]\d+c\d+|-?[\d.]+|unloadAsset|beginGameScene)"))) << line;
        }
    }

    // Time away with the game closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    Game g(data, dir / "second.txt", {"--verbose"});
    ASSERT_TRUE(g.until([&] { return g.inGameplay(); }));
    EXPECT_NE(g.errors().find("[debug] unloadAsset"), std::string::npos) << g.errors();  // the steps, when asked for
    // The settings of the first start were read back whole, not set aside.
    EXPECT_EQ(g.ask({{"op", "prefs"}, {"key", "AFT"}})["value"], 1);
    for (const auto& f : fs::directory_iterator(data))
        EXPECT_EQ(f.path().filename().string().find(".corrupt"), std::string::npos) << f.path();
    EXPECT_EQ(g.errors().find("Prefs:"), std::string::npos) << g.errors();
    const double sceneAt = g.time;
    ASSERT_TRUE(g.until([&] { return !g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty(); }));
    const Json restored = g.get(kPanel, "CurrentActiveHouses", "activeHouses");
    ASSERT_EQ(restored.size(), 1u);
    const std::string house = restored[0].get<std::string>();
    EXPECT_EQ(g.get(house, "HouseBaseValueHolder", "houseID"), houseID);
    EXPECT_EQ(g.get(house, "HouseBaseValueHolder", "spentNumber").get<int32_t>(), price);
    EXPECT_EQ(g.get(house, "Image", "sprite"), houseID.substr(0, houseID.find('_')));

    // The deadline lost the time between the last save and the server's clock now, then ran
    // on for the frames since.
    const double serverTime = g.get("/Gameplay/GameController", "GameController", "d").get<double>();
    const double away = serverTime - savedAt;
    EXPECT_GE(away, 2.5);
    const double mainTimer = g.get(house, "HouseBaseValueHolder", "mainTimer").get<double>();
    EXPECT_LE(mainTimer, storedMainTimer - away + 0.05);
    EXPECT_GE(mainTimer, storedMainTimer - away - (g.time - sceneAt) - 0.05);
    g.advance(3.5);
    EXPECT_TRUE(g.until([&] { return !g.shown("/Gameplay/Canvas/LoadingOverlay"); }));
    EXPECT_FALSE(g.shown(kListing));  // a house is in progress: the listing stays closed
    const int shownTimer = timerSeconds(g.get(kTimer, "Text", "text").get<std::string>());
    EXPECT_NEAR(shownTimer, g.get(house, "HouseBaseValueHolder", "mainTimer").get<double>(), 1.0);
    EXPECT_EQ(g.get(kPanel + "/Panel/Spent/Amount", "Text", "text"), eng::formatN0(price));
    expectHouseNamed(g, address);
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

// Quitting on the purpose screen buys nothing and spends nothing.
TEST_F(FirstSession, QuittingBeforeThePurposeIsChosenSpendsNothing) {
    int32_t cash = 0;
    {
        Game g(data, dir / "first.txt");
        ASSERT_TRUE(g.until([&] { return g.inGameplay() && g.shown(kListing); }, 0.25));
        closeOffer(g);
        const std::string entry = g.find("HouseAttributesLogic").front();
        cash = g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>();
        ASSERT_NE(g.tap(entry + "/Card/BuyButton"), "");
        ASSERT_TRUE(g.until([&] { return g.shown(kPurpose); }));
        EXPECT_EQ(g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>(), cash);
        EXPECT_EQ(g.quit(), 0) << g.errors();
    }
    Game g(data, dir / "second.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && g.shown(kListing); }, 0.25));
    EXPECT_FALSE(g.shown(kPurpose));
    EXPECT_TRUE(g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty());
    EXPECT_EQ(g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>(), cash);
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

// The backend cannot take the purchase and the game is killed: the next start shows the house
// from what the device kept, with the price spent, and the backend then has both.
TEST_F(FirstSession, APurchaseTheBackendMissedIsSentAgainAfterAKill) {
    int32_t cash = 0, price = 0;
    std::string houseID;
    {
        Game g(data, dir / "first.txt");
        ASSERT_TRUE(g.until([&] { return g.inGameplay() && g.shown(kListing); }, 0.25));
        closeOffer(g);
        const std::string entry = g.find("HouseAttributesLogic").front();
        houseID = g.get(entry, "HouseAttributesLogic", "houseID").get<std::string>();
        cash = g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>();
        price = g.get(entry, "HouseAttributesLogic", "price").get<int32_t>();
        for (const char* op : {"SubtractUserCurrency", "UpdateUserData"})
            g.ask({{"op", "fault"}, {"operation", op}, {"error", 1123}, {"message", "disk full"}, {"times", 1000}});
        ASSERT_NE(g.tap(entry + "/Card/BuyButton"), "");
        ASSERT_TRUE(g.until([&] { return g.shown(kPurpose); }));
        ASSERT_NE(g.tap(kPurpose + "/HousePurpose/Select/SaleButton"), "");
        g.advance(7);  // a failed round and a retry
        EXPECT_EQ(g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>(), cash - price);
        g.process.reset();  // killed
    }
    Game g(data, dir / "second.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay() && !g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty(); }, 0.25));
    const std::string house = g.get(kPanel, "CurrentActiveHouses", "activeHouses")[0].get<std::string>();
    EXPECT_EQ(g.get(house, "HouseBaseValueHolder", "houseID"), houseID);
    EXPECT_EQ(g.get("/PlayerDataWarehouse", "PlayerDataWarehouse", "cash").get<int32_t>(), cash - price);
    EXPECT_TRUE(g.until([&] {
        const Json r = g.ask({{"op", "backend"}, {"operation", "GetUserData"}, {"args", Json::object()}})["reply"];
        bool saved = false;
        for (const auto& [key, value] : r["Data"].items()) saved = saved || key.rfind(houseID, 0) == 0;
        return saved;
    }));
    const Json balance =
        g.ask({{"op", "backend"}, {"operation", "FetchPlayerInventoryAndCurrencies"}, {"args", Json::object()}})["reply"];
    EXPECT_EQ(balance["VirtualCurrency"]["CH"].get<int32_t>(), cash - price);
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

}  // namespace
