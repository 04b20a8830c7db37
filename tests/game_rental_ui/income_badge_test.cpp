// The badge on the income button: the rentals with rent waiting, counted every two seconds
// once the records have loaded.
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/rental/income_property_badge_checker.hpp"
#include "game_market_buy/market_scene.hpp"

namespace renttest {
namespace {

using game::IncomePropertyBadgeChecker;
using game::RentHouse;
using S = game::RentHouseStatus;

// Adds the house and its record, then overwrites the status and the waiting rent, so a test can
// start in a state that would otherwise take lease steps to reach.
void rental(market_test::MarketScene& s, const std::string& id, S status, int32_t waiting) {
    s.addHouse(id);
    s.rentals->AddRentHouse(id, 1, 80000, "3bd", "2ba", "1,200 sqft", "12 Elm Street", true);
    s.rentals->RentHouses.back().status = status;
    s.rentals->RentHouses.back().collectPayment = waiting;
}

// An empty reference gives a readable word, so a missing label fails the comparison instead of
// being dereferenced.
std::string text(const eng::Ref<eng::Text>& t) { return t ? t->text : "<none>"; }

TEST(IncomeBadge, CountsRentalsWithRentWaitingOnceTheRecordsHaveLoaded) {
    market_test::MarketScene s("badge");
    eng::Object* screen = s.hidden(s.canvas, "IncomeProperty");
    s.rentals->isDataLoaded = false;
    rental(s, "hg1c1_000001", S::IS_RENTED, 300);
    // The tenant has left but 10 still waits. The badge goes by the money and not by the status,
    // so this one counts and the third rental, with 0, does not.
    rental(s, "hg1c1_000002", S::TENANT_BREAK_LEASE, 10);
    rental(s, "hg1c1_000003", S::IS_RENTED, 0);
    eng::Object* button = s.w.createObject("IncomeButton", s.canvas);
    eng::Object* dot = s.hidden(button, "Dot");
    auto* checker = button->AddComponent<IncomePropertyBadgeChecker>();
    checker->obj_badge = dot;
    checker->text_badgeNumb = s.label(dot, "Count");
    checker->obj_incomeProperties = screen;
    s.g.runFor(5);
    EXPECT_FALSE(checker->initchecker);  // still waiting for the records
    EXPECT_FALSE(dot->activeSelf());

    s.rentals->isDataLoaded = true;
    // The start is bracketed: not yet 2.9 s after the records loaded, but done by 3.3 s.
    s.g.runFor(2.9);
    EXPECT_FALSE(checker->initchecker);
    s.g.runFor(0.4);
    ASSERT_TRUE(checker->initchecker);
    EXPECT_TRUE(dot->activeSelf());
    EXPECT_EQ(text(checker->text_badgeNumb), "2");
    EXPECT_TRUE(screen->activeSelf());  // rent waits: the income screen opens

    // The records are changed directly, without telling the checker, so the dot stays until the
    // next count: still there after 1.5 s, gone after 2.2 s.
    s.rentals->GetRentHouse("hg1c1_000001")->collectPayment = 0;
    s.rentals->GetRentHouse("hg1c1_000002")->collectPayment = 0;
    s.g.runFor(1.5);
    EXPECT_TRUE(dot->activeSelf());
    s.g.runFor(0.7);
    EXPECT_FALSE(dot->activeSelf());
    EXPECT_EQ(checker->currentBadgeNumb, 0);
}

}  // namespace
}  // namespace renttest
