// A new player sells the first house through taps in the real game: a fix a buyer asked for
// raises that buyer's offer, the deadline runs out, the best offer is accepted from the banner,
// and a restart finds the sale in the portfolio and the house gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/game_driver.hpp"
#include "engine/format.hpp"

using e2e::Game;
using e2e::Json;
using SaleSession = e2e::GameTest;

namespace {

using e2e::kCanvas;
using e2e::kSpecRows;
using e2e::kSpecTimers;
using e2e::kWorkshop;
using e2e::kPanel;
using e2e::kWallet;
const std::string kOpenHouse = kCanvas + "/OpenHouse";
const std::string kBanner = kCanvas + "/OfferBanner";
const std::string kPortfolio = kCanvas + "/Portfolio";


// The level the cash balance stands for (bounds inclusive), above the first band.
int levelOf(int cash) {
    const int tops[] = {100000,  140000,  170000,  220000,  300000,  360000,  440000,  480000,  620000,  680000,
                        900000,  1100000, 1350000, 1750000, 2050000, 2550000, 3200000, 4000000, 4900000, 6000000};
    for (int level = 0; level < 20; ++level)
        if (cash <= tops[level]) return level;
    return 20;
}

struct Seller {
    Game& g;
    std::string house;

    Json record(const std::string& field) { return g.get(house, "HouseBaseValueHolder", field); }
    int wallet(const std::string& field) { return g.get(kWallet, "PlayerDataWarehouse", field).get<int>(); }
    std::vector<int> offers() { return record("OfferPrices").get<std::vector<int>>(); }
    Json backend(const std::string& operation, Json args) {
        return g.ask({{"op", "backend"}, {"operation", operation}, {"args", std::move(args)}})["reply"];
    }
    Json data() { return backend("GetUserData", Json::object())["Data"]; }
    int statistic(const std::string& name) {
        Json rows = backend("GetLeaderboardAroundPlayer", {{"statisticName", name}, {"maxResultsCount", 1}})["Leaderboard"];
        return rows.empty() ? 0 : rows[0].value("StatValue", 0);
    }
};

// The rows of the sold-house portfolio, shown or not: address, bought, repairs, sold, profit.
std::vector<Json> portfolioRows(Game& g) {
    std::vector<Json> rows;
    const Json paths = g.ask({{"op", "find"}, {"component", "TransactionLogic"}, {"active", false}})["paths"];
    for (const auto& path : paths) {
        const std::string row = path.get<std::string>();
        if (g.get(row, "TransactionLogic", "isTemplate").get<bool>()) continue;
        const std::string profitLabel = g.get(row, "TransactionLogic", "profitText").get<std::string>();
        rows.push_back({g.get(row, "TransactionLogic", "address"), g.get(row, "TransactionLogic", "buyPrice"),
                        g.get(row, "TransactionLogic", "repairs"), g.get(row, "TransactionLogic", "sellPrice"),
                        g.get(profitLabel, "Text", "text")});
    }
    return rows;
}

TEST_F(SaleSession, FixDeadlineAcceptAndRestart) {
    std::string houseID, address;
    int bought = 0, spent = 0, best = 0;
    Json row;
    {
        Game g(data, dir / "first.txt");
        const e2e::Bought purchase = e2e::buyFirstListing(g, e2e::Purpose::Sale);
        ASSERT_FALSE(purchase.house.empty());
        Seller p{g, purchase.house};
        g.advance(1);
        houseID = p.record("houseID").get<std::string>();
        address = p.record("houseAddress").get<std::string>();
        bought = p.record("housePrice").get<int>();

        // A spec the leading buyer asked for, done by the player alone.
        const std::vector<int> before = p.offers();
        const size_t leader = static_cast<size_t>(std::max_element(before.begin(), before.end()) - before.begin());
        const Json asked = p.record("BuyerRequests")[leader];
        ASSERT_FALSE(asked.empty());
        const int spec = std::stoi(asked.items().begin().key());
        ASSERT_EQ(g.tap(kCanvas + "/WorkshopButton"), kCanvas + "/WorkshopButton");
        g.advance(0.5);
        ASSERT_TRUE(e2e::buyFirstTier(g, spec));
        g.advance(1);
        const float jobTime = p.record(kSpecTimers[spec]).get<float>();
        ASSERT_GT(jobTime, 0);
        ASSERT_LT(jobTime, p.record("mainTimer").get<float>());
        g.advance(jobTime + 1);
        const std::vector<int> raised = p.offers();
        EXPECT_GT(raised[leader], before[leader]);
        EXPECT_FALSE(p.record("BuyerRequests")[leader][std::to_string(spec)].get<bool>());
        best = *std::max_element(raised.begin(), raised.end());

        // The deadline runs out with no work going on: the open house opens with no way out
        // but an offer, and the banner brings the best one.
        ASSERT_TRUE(g.until([&] { return g.shown(kOpenHouse); }, 5, 60));
        EXPECT_FALSE(g.shown(kOpenHouse + "/Header/CloseButton"));
        ASSERT_TRUE(g.until([&] { return g.get(kBanner, "OfferHUD", "offerPrice").get<double>() == best; }, 0.25));
        g.advance(2);  // its way in
        EXPECT_EQ(g.get(kBanner + "/Price", "Text", "text"), eng::formatN0(best));

        const int cashBefore = p.wallet("cash"), gemsBefore = p.wallet("gems"), level = p.wallet("level");
        spent = p.record("spentNumber").get<int>();
        ASSERT_EQ(g.tap(kBanner + "/AcceptButton"), kBanner + "/AcceptButton");
        EXPECT_FALSE(g.shown(kOpenHouse));
        EXPECT_EQ(p.wallet("cash"), cashBefore + best);  // paid at once on the device

        // Done once the backend has credited the price: the portfolio opens on the sale.
        ASSERT_TRUE(g.until([&] { return g.shown(kPortfolio); }, 0.1));
        int gems = 0;
        if (spent < best)
            gems = static_cast<int>(std::floor(static_cast<float>(best - spent) / static_cast<float>(best) * 100.0f /
                                               5.0f * static_cast<float>(level))) + 1;
        EXPECT_EQ(p.wallet("gems"), gemsBefore + gems);
        EXPECT_EQ(g.shown(kCanvas + "/ExtraGemsPopup"), gems > 0);
        const int cash = cashBefore + best;
        EXPECT_EQ(p.wallet("level"), cash > 40000 ? levelOf(cash) : level);

        const std::vector<Json> rows = portfolioRows(g);
        ASSERT_EQ(rows.size(), 1u);
        row = rows[0];
        EXPECT_EQ(row, (Json{address, bought, spent - bought, best, eng::formatN0(best - spent)}));

        // The backend's side: balances, level, the portfolio, the statistics, no house record.
        ASSERT_TRUE(g.until([&] { return p.statistic("SoldHouses") == 1; }, 0.25));
        EXPECT_EQ(p.statistic("Profit"), best - spent);
        Json balances = p.backend("FetchPlayerInventoryAndCurrencies", Json::object())["VirtualCurrency"];
        EXPECT_EQ(balances["CH"].get<int>(), cash);
        EXPECT_EQ(balances["GM"].get<int>(), gemsBefore + gems);
        ASSERT_TRUE(g.until([&] { return p.data().contains("lasthouse"); }, 0.25));
        const Json stored = p.data();
        EXPECT_EQ(stored["level"]["Value"], std::to_string(p.wallet("level")));
        EXPECT_EQ(Json::parse(stored["p"]["Value"].get<std::string>())["sellPrices"], Json::array({best}));
        for (auto& [key, value] : stored.items()) EXPECT_NE(key.rfind(houseID + "i", 0), 0u) << key;
        EXPECT_EQ(g.ask({{"op", "prefs"}, {"key", "OfferComplete"}})["value"], 1);
        EXPECT_EQ(g.quit(), 0) << g.errors();
    }

    Game g(data, dir / "second.txt");
    ASSERT_TRUE(g.until([&] { return g.inGameplay(); }, 0.25));
    ASSERT_TRUE(g.until([&] { return !portfolioRows(g).empty(); }, 0.25));
    EXPECT_EQ(portfolioRows(g), std::vector<Json>{row});
    // With nothing in progress the scene begins on the listing.
    ASSERT_TRUE(g.until([&] { return g.shown(kCanvas + "/Listing"); }, 0.25));
    EXPECT_TRUE(g.get(kPanel, "CurrentActiveHouses", "activeHouses").empty());
    const Json records = g.ask({{"op", "find"}, {"component", "HouseBaseValueHolder"}, {"active", false}})["paths"];
    for (const auto& path : records)
        EXPECT_NE(g.get(path.get<std::string>(), "HouseBaseValueHolder", "houseID"), houseID) << path;
    EXPECT_EQ(g.quit(), 0) << g.errors();
}

}  // namespace
