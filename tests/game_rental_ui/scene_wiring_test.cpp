// The game scene places the rental screens and ties them to the popups they drive and to the
// offer cards that open them.
#include <gtest/gtest.h>

#include "game/renovation/custom_gem_reduction_logic.hpp"
#include "game/rental/emergency_report_logic.hpp"
#include "game/rental/house_rent_detail_logic.hpp"
#include "game/rental/income_property_badge_checker.hpp"
#include "game/rental/income_property_screen.hpp"
#include "game/rental/tenant_broke_lease_logic.hpp"
#include "game/sales/house_objective_logic.hpp"
#include "game/sales/offer_attributes_logic.hpp"
#include "game_ui/ui_world.hpp"

namespace {

// Loads the real scene and checks references only; no rental is staged and no screen is opened.
TEST(RentalSceneWiring, TheGameSceneTiesTheRentalScreensTogether) {
    uitest::UiWorld u;
    u.world.loadSceneNow("Gameplay");
    // Gives the loaded objects two frames to start up before they are looked at.
    u.frames(2);
    eng::Object* income = u.world.find("/Gameplay/Canvas/IncomeProperty");
    ASSERT_NE(income, nullptr);
    // The screen must start closed, yet find() and GetComponent still reach it while it is
    // inactive.
    EXPECT_FALSE(income->activeSelf());
    auto* screen = income->GetComponent<game::IncomePropertyScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->template_ && screen->rootScroll);
    // One unset reference fails this line, as the screen needs all five to hand its actions on.
    EXPECT_TRUE(screen->houseRentDetail && screen->houseObjectiveLogic && screen->gemReductionLogic &&
                screen->emergencyReportLogic && screen->tenantBrokeLeaseLogic);
    // The panel's link back must name this very screen, not just some screen.
    EXPECT_EQ(screen->houseRentDetail->incomeProperty.get(), screen);

    auto* badge = u.world.find("/Gameplay/Canvas/BottomPanel/IncomeButton/Badge")->GetComponent<game::IncomePropertyBadgeChecker>();
    ASSERT_NE(badge, nullptr);
    // The badge watches the same object that the cards below open.
    EXPECT_EQ(badge->obj_incomeProperties.get(), income);
    // With no rentals staged there is nothing to point out.
    EXPECT_FALSE(badge->obj_badge->activeSelf());

    // Accepting a tenant's offer opens the screen.
    const auto cards = u.world.find("/Gameplay/Canvas/OpenHouse")->GetComponentsInChildren<game::OfferAttributesLogic>(true);
    // The search includes inactive objects, so all four cards are found whether or not the open
    // house is showing.
    ASSERT_EQ(cards.size(), 4u);
    for (auto* card : cards) EXPECT_EQ(card->objectIncomeProperty.get(), income) << card->object().name;
}

}  // namespace
