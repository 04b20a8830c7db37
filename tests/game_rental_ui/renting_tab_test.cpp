// The renting tab of the portfolio: a row per rental with its money figures, the totals, and
// rows kept for reuse.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/rental/portfolio_rent_logic.hpp"
#include "game_market_buy/market_scene.hpp"

namespace renttest {
namespace {

using game::PortfolioRentLogic;
using game::PortfolioRentLogic_UI;
using game::RentHouse;
using S = game::RentHouseStatus;

// A house in progress and its rental record, bought for 80,000 with 90,000 spent in all.
RentHouse& rental(market_test::MarketScene& s, const std::string& id, S status) {
    // Worth 100,000 now; the difference between 90,000 spent and the 80,000 price is the 10,000
    // counted as repairs.
    s.addHouse(id, 100000, 90000);
    s.rentals->AddRentHouse(id, 1, 80000, "3bd", "2ba", "1,200 sqft", "12 Elm Street " + id, true);
    // The new record is the last one. Callers finish with the reference before they stage another
    // rental.
    RentHouse& r = s.rentals->RentHouses.back();
    r.status = status;
    r.paymentPerMonth = 300;
    return r;
}

std::string text(const eng::Ref<eng::Text>& t) { return t ? t->text : "<none>"; }

// Builds the tab by hand with only the labels it reads, then follows its rows through a removal
// and a new rental.
TEST(RentingTab, ListsEveryRentalWithTotalsAndReusesItsRows) {
    market_test::MarketScene s("renting-tab");
    RentHouse& a = rental(s, "hg1c1_000001", S::IS_RENTED);
    a.totalEarn = 1500;
    // The ended lease and its higher rent are there to show that the totals do not leave such a
    // rental out.
    RentHouse& b = rental(s, "hg1c1_000002", S::IS_ENDED);
    b.totalEarn = 2500;
    b.paymentPerMonth = 1200;
    eng::Object* tab = s.w.createObject("Renting", s.canvas);
    auto* logic = tab->AddComponent<PortfolioRentLogic>();
    logic->root = s.w.createObject("Rows", tab);
    // The template hangs under the tab and not under the rows' root, so the counts below never
    // include it.
    eng::Object* templ = s.hidden(tab, "Row");
    auto* ui = templ->AddComponent<PortfolioRentLogic_UI>();
    ui->text_address = s.label(templ, "Address");
    ui->text_totalEarn = s.label(templ, "Earned");
    logic->uiTemplate = templ;
    logic->text_totalBuy = s.label(tab, "TotalBuy");
    logic->text_totalRepair = s.label(tab, "TotalRepair");
    logic->text_totalMonthlyIncome = s.label(tab, "TotalIncome");
    logic->text_totalEarn = s.label(tab, "TotalEarn");

    // Called directly, as no screen drives the tab in this test.
    logic->UpdateValue();
    // Passing false leaves out inactive objects, so this counts shown rows and not pooled ones.
    auto rows = logic->root->GetComponentsInChildren<PortfolioRentLogic_UI>(false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(text(rows[1]->text_address), "12 Elm Street hg1c1_000002");
    EXPECT_EQ(text(rows[1]->text_totalEarn), "2,500");
    // Two houses at 80,000 each, and below it two repairs of 10,000 each.
    EXPECT_EQ(text(logic->text_totalBuy), "160,000");
    EXPECT_EQ(text(logic->text_totalRepair), "20,000");
    // 300 from the first rental and 1,200 from the second, whose lease has ended.
    EXPECT_EQ(text(logic->text_totalMonthlyIncome), "1,500");
    EXPECT_EQ(text(logic->text_totalEarn), "4,000");
    int32_t profit = 0, repair = 0, houses = 0;
    logic->GetTotalRentHouseValue(profit, repair, houses);
    // Earnings less purchases and repairs: 4,000 - 160,000 - 20,000 is -176,000, so the profit may
    // well be negative.
    EXPECT_EQ(profit, 4000 - 160000 - 20000);
    EXPECT_EQ(repair, 20000);
    EXPECT_EQ(houses, 2);

    // A rental back on the market: one row stays hidden, and is shown again for the next one.
    s.rentals->RemoveHouseFromRent("hg1c1_000001");
    logic->UpdateValue();
    EXPECT_EQ(logic->root->GetComponentsInChildren<PortfolioRentLogic_UI>(false).size(), 1u);
    // The pool keeps both rows although one rental is left; the spare is only switched off.
    EXPECT_EQ(logic->pools.size(), 2u);
    // The total follows the records, so the 1,500 of the removed rental is gone.
    EXPECT_EQ(text(logic->text_totalEarn), "2,500");
    rental(s, "hg1c1_000003", S::FREE);
    logic->UpdateValue();
    // Two rows show again with the pool still at two, which proves that the spare row was used and
    // no third one built.
    EXPECT_EQ(logic->root->GetComponentsInChildren<PortfolioRentLogic_UI>(false).size(), 2u);
    EXPECT_EQ(logic->pools.size(), 2u);
}

// Uses the real prefab, so it checks the references stored there as well as the logic.
TEST(RentingTab, ThePortfolioScreensRentingTabFillsItsRowsWhenSelected) {
    market_test::MarketScene s("renting-tab-prefab");
    const std::filesystem::path assets = eng::defaultAssetsDir();
    // Must come before the prefab is loaded by name from the test's own folder.
    std::filesystem::copy(assets / "prefabs", s.g.dir / "assets" / "prefabs");
    // The rental exists before the portfolio is created; no later update is called by hand.
    rental(s, "hg1c1_000001", S::IS_RENTED).totalEarn = 700;
    eng::Object* portfolio = s.w.Instantiate(*s.w.prefab("Portfolio"), s.canvas);
    s.w.frame(1.0 / 30);
    // Pressing the tab button is what must fill the rows, since this test never calls UpdateValue
    // itself.
    portfolio->Find("Tabs/RentingTab")->GetComponent<eng::Button>()->Press();
    ASSERT_TRUE(portfolio->Find("Renting")->activeInHierarchy());
    // Looks at shown rows only. One is expected, for the single rental.
    auto rows = portfolio->Find("Renting/Scroll/Entries")->GetComponentsInChildren<PortfolioRentLogic_UI>(false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(text(rows[0]->text_address), "12 Elm Street hg1c1_000001");
    EXPECT_EQ(text(rows[0]->text_buyPrice), "80,000");
    // Again 90,000 spent less the 80,000 price.
    EXPECT_EQ(text(rows[0]->text_repairCost), "10,000");
    EXPECT_EQ(text(rows[0]->text_monthlyIncome), "300");
    EXPECT_EQ(text(rows[0]->text_totalEarn), "700");
    // With one rental the total equals that row's own 700.
    EXPECT_EQ(portfolio->Find("Renting/Totals/Earned")->GetComponent<eng::Text>()->text, "700");
}

}  // namespace
}  // namespace renttest
