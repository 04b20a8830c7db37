/*
 * Tests the portfolio of sold houses: its rows and totals on screen, the text stored for the
 * player, and reading that text back. Screen builds the smallest object tree PortfolioLogic needs,
 * while GameWorld supplies the world, the client and a backend that can be told to fail. A sale
 * updates the screen, then is stored, and the statistics follow only once the store has succeeded.
 * Replies come later, so the tests wait with runUntil for a log line or a number of calls before
 * they look at stored data.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/sales/transaction_logic.hpp"
#include "game_profile/game_world.hpp"

namespace gametest {
namespace {

using game::PortfolioLogic;
using game::TransactionLogic;

// A portfolio screen with its template row and total labels.
struct Screen {
    explicit Screen(GameWorld& g) : w(g.world) {
        eng::Object* root = w.createObject("Portfolio");
        logic = root->AddComponent<PortfolioLogic>();
        parent = w.createObject("Records", root);
        eng::Object* templ = w.createObject("Record", parent);
        // An unusual scale, so a test can tell that a copied row took over the template's scale.
        templ->localScale = {0.5f, 0.5f, 1};
        auto* row = templ->AddComponent<TransactionLogic>();
        // Marks the row as not yet used. The first sale fills this very row and clears the mark;
        // later sales are shown in copies of it.
        row->isTemplate = true;
        row->addressText = label(templ);
        row->profitText = label(templ);
        logic->recordObject = templ;
        logic->recordObjectParent = parent;
        logic->totalBuyPriceText = label(root);
        logic->totalRepairsText = label(root);
        logic->totalSalePriceText = label(root);
        logic->totalProfitText = label(root);
        w.frame(1.0 / 30);
    }
    eng::Text* label(eng::Object* parent) { return w.createObject("label", parent)->AddComponent<eng::Text>(); }
    // Looked up anew on each call, so rows added by a sale are included. The template counts as a
    // row too.
    std::vector<TransactionLogic*> rows() const { return parent->GetComponentsInChildren<TransactionLogic>(false); }

    eng::World& w;
    PortfolioLogic* logic;
    eng::Object* parent;
};

TEST(Portfolio, ASaleFillsTheTemplateFirstThenCopiesItAndStoresTheListsInOrder) {
    GameWorld g("portfolio-sale");
    g.signInByDevice();
    Screen s(g);
    s.logic->AddTransaction("1 Elm St", 200000, 60000, 300000, true);
    // The first sale is stored completely before the second is added. Each store sends two
    // statistics calls, so calls 0 and 1 belong to the first sale and 2 and 3 to the second.
    ASSERT_TRUE(g.runUntil([&] { return g.logged("UpdateStatisticsSuccess"); }));
    s.logic->AddTransaction("2 Oak Ave", 200000, 120000, 300000, true);
    ASSERT_TRUE(g.runUntil([&] { return g.client.of("UpdatePlayerStatistics").size() == 4; }));

    const auto rows = s.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0]->isTemplate);
    // Profit is sale price less purchase and repairs: 300,000 - 200,000 - 60,000 = 40,000. The
    // second sale gives 300,000 - 200,000 - 120,000 = -20,000, and the total is 20,000. The colour
    // follows the sign.
    EXPECT_EQ(rows[0]->profitText->text, "40,000");
    EXPECT_EQ(rows[0]->profitText->color, eng::Color::rgb255(55, 149, 55));
    EXPECT_EQ(rows[1]->addressText->text, "2 Oak Ave");
    EXPECT_EQ(rows[1]->profitText->text, "-20,000");
    EXPECT_EQ(rows[1]->profitText->color, eng::Color::rgb255(251, 13, 27));
    EXPECT_EQ(rows[1]->object().localScale.x, 0.5f);
    EXPECT_EQ(s.logic->totalProfitText->text, "20,000");
    EXPECT_EQ(s.logic->totalProfitText->color, eng::Color::rgb255(55, 149, 55));

    // The player data holds the portfolio as one JSON text under the key "p", so it needs parsing
    // again.
    const auto stored = plat::Json::parse(g.data().at("p"));
    // Compared as a list, so the order of the members counts as well as their names. A new,
    // renamed or moved member in the stored form makes this fail.
    std::vector<std::string> members;
    for (const auto& [k, v] : stored.items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"recordObject", "recordObjectParent", "totalBuyPriceText",
                                                 "totalRepairsText", "totalSalePriceText", "totalProfitText",
                                                 "totalBuyPrice", "totalRepairs", "totalSellPrice", "totalProfit",
                                                 "address", "buyPrices", "repairs", "sellPrices", "rentLogic",
                                                 "needToOpenHouseListing", "portfolioScroll"}));
    EXPECT_EQ(stored["address"], (plat::Json{"1 Elm St", "2 Oak Ave"}));
    EXPECT_EQ(stored["repairs"], (plat::Json{60000, 120000}));
    EXPECT_EQ(stored["totalProfit"], 20000);
    EXPECT_TRUE(stored["recordObject"].is_object());

    // Each store pushes the profit, then one more sold house.
    const auto stats = g.client.of("UpdatePlayerStatistics");
    // The two values differ in kind: Profit carries the total over both sales, while SoldHouses
    // carries 1 even for the second sale, as an amount to add.
    EXPECT_EQ(stats[2].args, (plat::Json{{"statisticName", "Profit"}, {"statisticValue", 20000}}));
    EXPECT_EQ(stats[3].args, (plat::Json{{"statisticName", "SoldHouses"}, {"statisticValue", 1}}));
}

TEST(Portfolio, AFailedStoreKeepsTheSaleForTheNextOne) {
    GameWorld g("portfolio-store-fails");
    g.signInByDevice();
    Screen s(g);
    // Makes a store fail while the sale itself goes through. The second store below succeeds with
    // no change to the faults.
    g.backend.faults().add("UpdateUserData", 1123, "service unavailable");
    s.logic->AddTransaction("1 Elm St", 100, 10, 200, true);
    ASSERT_TRUE(g.runUntil([&] { return g.logged("UpdatePortfolioFailed error: service unavailable"); }));
    // No statistics are sent for a failed store, yet the screen already shows the sale: 200 - 100
    // - 10 = 90.
    EXPECT_TRUE(g.client.of("UpdatePlayerStatistics").empty());
    EXPECT_EQ(s.logic->totalProfitText->text, "90");
    s.logic->AddTransaction("2 Oak Ave", 100, 10, 200, true);
    ASSERT_TRUE(g.runUntil([&] { return g.logged("UpdatePortfolioSuccess"); }));
    // The second store writes the whole lists, so it carries the first sale along with its own.
    EXPECT_EQ(plat::Json::parse(g.data().at("p"))["address"], (plat::Json{"1 Elm St", "2 Oak Ave"}));
}

TEST(Portfolio, AStoredFormIsReadForItsListsOnly) {
    GameWorld g("portfolio-read");
    Screen s(g);
    struct Case {
        const char* text;
        bool ok;
        size_t sales;
    };
    // Missing lists, lists of uneven length and unknown members are accepted. A wrong element
    // type, a root that is not an object, or text that is not JSON is refused with an error
    // message.
    const std::vector<Case> cases{
        {R"({})", true, 0},
        {R"({"address":["a"],"buyPrices":[1],"repairs":[2],"sellPrices":[3],"recordObject":{"instanceID":7},)"
         R"("totalProfit":5,"extra":true})",
         true, 1},
        {R"({"address":["a","b"],"buyPrices":[1]})", true, 2},
        {R"({"address":[1]})", false, 0},
        {R"([1,2])", false, 0},
        {"not json", false, 0},
    };
    for (const auto& c : cases) {
        // The same logic serves all cases, so sales left from the case before must go. Otherwise
        // the refused texts, which expect 0, would still find the two addresses read just before.
        s.logic->address.clear();
        std::string error;
        EXPECT_EQ(s.logic->LoadStoredText(c.text, &error), c.ok) << c.text;
        EXPECT_EQ(s.logic->address.size(), c.sales) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
        // The stored reference and the stored total of 5 must not replace the live row object or
        // the total in memory.
        EXPECT_TRUE(s.logic->recordObject) << c.text;
        EXPECT_EQ(s.logic->totalProfit, 0) << c.text;
    }
    // Lists of different lengths rebuild only the sales all four hold.
    ASSERT_TRUE(s.logic->LoadStoredText(R"({"address":["a","b"],"buyPrices":[1,2],"repairs":[1],"sellPrices":[5,6]})"));
    // The lists hold 2, 2, 1 and 2 entries, so one sale is rebuilt. It takes the template row, and
    // the sell total is 5, not 5 + 6 = 11.
    s.logic->Refresh();
    EXPECT_FALSE(s.rows()[0]->isTemplate);
    EXPECT_EQ(s.rows().size(), 1u);
    EXPECT_EQ(s.logic->totalSellPrice, 5);
}

}  // namespace
}  // namespace gametest
