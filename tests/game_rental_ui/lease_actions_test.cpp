// The actions of a row and of the detail panel, through taps: their prices, confirmations and
// effects on the record and the wallet.
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "game/ui/fixed_text.hpp"
#include "platform/ads/ad_networks.hpp"
#include "rental_screens.hpp"

namespace renttest {
namespace {

TEST(LeaseActions, CollectingPaysTheWaitingRentRefreshesTheRowAndAsksForAnAdvert) {
    RentalScreens s("act-collect");
    s.rental("hg1c1_000001", S::IS_RENTED, 2400).totalEarn = 100;
    s.open();
    // Wallet and stored balance are checked separately: the wallet changes with the tap, the
    // stored balance is compared after settling.
    const int32_t stored = s.g.balance("CH");
    // The count before the tap, so that adverts asked for during the set-up do not matter.
    const int ads = plat::AdNetworks::of(s.w).count(plat::AdNetworks::Kind::Video);
    auto* r = s.row("hg1c1_000001");
    EXPECT_NE(s.tap(r->button_collectMoney), "");
    EXPECT_EQ(s.g.wallet->cash, 1000 + 2400);
    EXPECT_EQ(s.record("hg1c1_000001")->collectPayment, 0);
    // Collected rent is added to what the house has earned so far: 100 + 2,400.
    EXPECT_EQ(s.record("hg1c1_000001")->totalEarn, 2500);
    EXPECT_FALSE(RentalScreens::on(r->obj_collectMoney));
    EXPECT_TRUE(RentalScreens::on(r->obj_cantCollectMoney));
    EXPECT_EQ(plat::AdNetworks::of(s.w).count(plat::AdNetworks::Kind::Video), ads + 1);  // the video network serves them
    s.g.settle();
    EXPECT_EQ(s.g.balance("CH"), stored + 2400);
}

TEST(LeaseActions, EvictingNeedsNoConfirmationAndItsSpeedUpCostsLevelTimesThreePlusThreeGems) {
    RentalScreens s("act-evict");
    s.rental("hg1c1_000001", S::PAST_DUE, 600);
    s.open();
    auto* r = s.row("hg1c1_000001");
    EXPECT_NE(s.tap(r->button_evict), "");
    EXPECT_EQ(s.record("hg1c1_000001")->status, S::IS_EVICT);
    EXPECT_EQ(s.g.wallet->cash, 1600);  // waiting rent is paid first
    EXPECT_TRUE(RentalScreens::on(r->obj_speedUpEvict));
    // Level 4 gives 4 x 3 + 3 = 15.
    EXPECT_EQ(s.text(r->text_evictCost), "15");
    // The eviction has started with the first tap and no dialog came up. The speed-up below is
    // what asks first, because it costs gems.
    EXPECT_FALSE(s.gems->object().activeSelf());

    EXPECT_NE(s.tap(r->button_speedUpEvict), "");
    ASSERT_TRUE(s.gems->object().activeSelf());
    EXPECT_EQ(s.text(s.gems->text_title), "Speed Up Eviction");
    EXPECT_EQ(s.text(s.gems->text_content), "Do you want to evict this tenant now?");
    EXPECT_EQ(s.gems->GemCost, 15);
    // The dialog runs for the time left of the eviction. The tolerance allows for the moments that
    // pass between the taps.
    EXPECT_NEAR(s.gems->timer, 300, 1.5);  // what is left of the eviction
    EXPECT_NE(s.tap(s.gems->button_confirm), "");
    s.settlePopups();
    // 20 gems to start with, less 15.
    EXPECT_EQ(s.g.wallet->gems, 5);
    EXPECT_EQ(s.record("hg1c1_000001")->status, S::IS_ENDED);
    EXPECT_TRUE(RentalScreens::on(r->obj_saleRent));
}

TEST(LeaseActions, BreakingALeaseAsksForGemsWithoutATimeLimitAndRebuildsEveryRow) {
    RentalScreens s("act-break");
    s.rental("hg1c1_000001", S::IS_RENTED);
    s.rental("hg1c1_000002", S::IS_RENTED);
    s.open();
    // An eviction offer's time limit left on the dialog must not close this one.
    s.gems->SetTimer(0.5f);
    // Refers to the row that is not tapped. The reference turns empty when its object is
    // destroyed, which is how the rebuild of the other rows is seen.
    eng::Ref<eng::Object> before(&s.row("hg1c1_000002")->object());
    EXPECT_NE(s.tap(s.row("hg1c1_000001")->button_breakLease), "");
    ASSERT_TRUE(s.gems->object().activeSelf());
    EXPECT_EQ(s.text(s.gems->text_title), "Break lease");
    EXPECT_EQ(s.text(s.gems->text_content), "Do you want to break the lease?");
    // Taken from the contract instead of being written down, so the test holds whatever the
    // contract asks.
    const int32_t price = s.rentals->GetRentHouseCurrentContract("hg1c1_000001").gemCost;
    EXPECT_EQ(s.gems->GemCost, price);
    s.g.runFor(1.0);
    ASSERT_TRUE(s.gems->object().activeSelf());

    // One gem short: the popup for missing gems opens and the lease must stay as it was.
    s.g.wallet->gems = price - 1;
    EXPECT_NE(s.tap(s.gems->button_confirm), "");
    EXPECT_TRUE(s.gc->noGemsPopups->activeSelf());
    EXPECT_EQ(s.record("hg1c1_000001")->status, S::IS_RENTED);

    // The exact price is enough. The gem dialog has stayed open after the refusal, so it can be
    // confirmed a second time.
    s.g.wallet->gems = price;
    s.gc->noGemsPopups->SetActive(false);
    EXPECT_NE(s.tap(s.gems->button_confirm), "");
    EXPECT_EQ(s.g.wallet->gems, 0);
    EXPECT_EQ(s.record("hg1c1_000001")->status, S::IS_ENDED);
    // A frame is run first, so that the old rows are gone and the count below sees the new ones
    // alone.
    s.w.frame(1.0 / 30);
    EXPECT_FALSE(before);
    EXPECT_EQ(s.rows().size(), 2u);
    EXPECT_TRUE(RentalScreens::on(s.row("hg1c1_000001")->obj_saleRent));
}

TEST(LeaseActions, FixingAnEmergencyReportsTheFirstOpenOneAndTakesItsCost) {
    RentalScreens s("act-emergency");
    RentHouse& first = s.rental("hg1c1_000001", S::NEED_EMERGENCY_REPAIR);
    first.emergencyEvt = RentHouseEvent::E_CLOGGED_TOILET;
    first.emergencyCost = 400;
    first.rent_emergencyEndContractTime = s.rentals->time + 600;
    RentHouse& second = s.rental("hg1c1_000002", S::NEED_EMERGENCY_REPAIR);
    second.emergencyEvt = RentHouseEvent::E_WATER_DRIP;
    second.emergencyCost = 250;
    second.rent_emergencyEndContractTime = s.rentals->time + 600;
    s.open();

    // The tap is on the second house, but the report takes the first record that needs a repair,
    // so its id, cost and address are those of house 1.
    EXPECT_NE(s.tap(s.row("hg1c1_000002")->button_fixEmergency), "");
    ASSERT_TRUE(s.report->object().activeSelf());
    EXPECT_EQ(s.report->Id, "hg1c1_000001");
    EXPECT_EQ(s.report->Money, 400);
    EXPECT_EQ(s.report->text_moneyCost->text(), "400");
    const RentHouseEmergencyInfo info = s.rentals->GetRentHouseEmergencyInfo();
    EXPECT_EQ(s.text(s.report->text_content), info.content + " reported at\n12 Elm Street hg1c1_000001");
    EXPECT_EQ(s.report->img_emergency->sprite, info.image);
    EXPECT_NEAR(s.report->timer, 600.f, 1.5f);

    // One short of the cost: nothing is taken and the emergency stays open.
    s.g.wallet->cash = 399;
    EXPECT_NE(s.tap(s.report->button_confirm), "");
    EXPECT_TRUE(s.gc->noMoneyPopup->activeSelf());
    EXPECT_EQ(s.record("hg1c1_000001")->status, S::NEED_EMERGENCY_REPAIR);

    s.g.wallet->cash = 1000;
    EXPECT_NE(s.tap(s.report->button_confirm), "");
    EXPECT_EQ(s.g.wallet->cash, 600);
    // Paying starts the repair and does not finish it. The row now offers the speed-up, and the
    // other house keeps its own emergency.
    EXPECT_EQ(s.record("hg1c1_000001")->status, S::IS_EMERGENCY_REPAIR);
    s.settlePopups();
    EXPECT_EQ(s.record("hg1c1_000002")->status, S::NEED_EMERGENCY_REPAIR);
    auto* r = s.row("hg1c1_000001");
    EXPECT_TRUE(RentalScreens::on(r->obj_speedUpFixEmergency));
    EXPECT_TRUE(RentalScreens::on(r->obj_emergencyRepair));
    EXPECT_EQ(s.text(r->text_fixEmergencyCost), "9");  // truncate(4 x 1.5) + 3

    EXPECT_NE(s.tap(r->button_speedUpFixEmergency), "");
    EXPECT_EQ(s.text(s.gems->text_title), "Speed Up Repair");
    EXPECT_EQ(s.text(s.gems->text_content), "Do you want to repair this emergency issue now?");
    EXPECT_EQ(s.gems->GemCost, 9);
    EXPECT_NE(s.tap(s.gems->button_confirm), "");
    // 20 gems less the 9. The tenant has stayed through the repair, so the house goes back to
    // IS_RENTED.
    EXPECT_EQ(s.g.wallet->gems, 11);
    EXPECT_EQ(s.record("hg1c1_000001")->status, S::IS_RENTED);
    EXPECT_TRUE(RentalScreens::on(r->obj_breakLease));
}

TEST(LeaseActions, TheEmergencyReportClosesUnpaidWhenItsDeadlineRunsOut) {
    RentalScreens s("act-report-timer");
    RentHouse& r = s.rental("hg1c1_000001", S::NEED_EMERGENCY_REPAIR);
    r.emergencyEvt = RentHouseEvent::E_WATER_LEAK;
    r.emergencyCost = 300;
    // Two seconds from now, so the 2.2 s run below passes the deadline with the report open.
    r.rent_emergencyEndContractTime = s.rentals->time + 2;
    s.open();
    s.tap(s.row("hg1c1_000001")->button_fixEmergency);
    ASSERT_TRUE(s.report->object().activeSelf());
    s.g.runFor(2.2);
    EXPECT_FALSE(s.report->object().activeSelf());
    EXPECT_EQ(s.g.wallet->cash, 1000);
    // What the record becomes after the deadline is left open here; it must just not count as a
    // repair that was paid for.
    EXPECT_EQ(s.record("hg1c1_000001")->status == S::IS_EMERGENCY_REPAIR, false);
}

TEST(LeaseActions, AnEndedRentalGoesBackOnTheMarketForSaleOrForRentThroughThePurposePopup) {
    RentalScreens s("act-sale-rent");
    s.rental("hg1c1_000001", S::IS_ENDED, 0, 123456);
    // The old term of 2 differs from the 3 chosen below, so the new listing has to store the new
    // choice.
    s.rental("hg1c1_000002", S::IS_ENDED, 0, 100000).leaseTerm = 2;
    s.open();
    EXPECT_NE(s.tap(s.row("hg1c1_000001")->button_saleRent), "");
    ASSERT_TRUE(s.purpose->activeSelf());
    EXPECT_EQ(s.text(s.purposeLogic->text_houseValue), "123,456");
    EXPECT_EQ(s.text(s.purposeLogic->text_houseAddress), "12 Elm Street hg1c1_000001");
    EXPECT_EQ(s.purposeLogic->currentHouseId, "hg1c1_000001");
    s.purposeLogic->OnClick_ButtonSale();
    // For sale, the rental record is dropped altogether, while letting the house again keeps one
    // under the same id.
    EXPECT_EQ(s.record("hg1c1_000001"), nullptr);
    EXPECT_FALSE(s.screenObject->activeSelf());

    // Choosing sale closed the screen, so it is opened again for the second house.
    s.open();
    EXPECT_NE(s.tap(s.row("hg1c1_000002")->button_saleRent), "");
    s.purposeLogic->OnClick_ButtonRent();
    // The slider's number is taken as the lease term just as it is: 3 selected, 3 stored.
    s.slider->currentSelected = 3;
    s.purposeLogic->OnClick_ConfirmLeaseTerm();
    ASSERT_NE(s.record("hg1c1_000002"), nullptr);
    EXPECT_EQ(s.record("hg1c1_000002")->status, S::FREE);
    EXPECT_EQ(s.record("hg1c1_000002")->leaseTerm, 3);
    EXPECT_EQ(s.currentID(), "hg1c1_000002");  // the listing moved to the house
    EXPECT_FALSE(s.screenObject->activeSelf());
}

// The screen is opened with no rentals, and both ways in, the action and the refresh of a single
// row, get an id that has no record. That is logged and the wallet stays as it was.
TEST(LeaseActions, AnActionForAHouseWithoutARecordChangesNothing) {
    RentalScreens s("act-unknown");
    s.open();
    s.screen->OnHouseUIAction("hg9c9_999999", IncomePropertyScreen_HouseUIActionEnum::CollectMoney);
    s.screen->RefreshHouseRentDetail("hg9c9_999999");
    EXPECT_TRUE(s.g.logged("House id is null"));
    EXPECT_EQ(s.g.wallet->cash, 1000);
}

}  // namespace
}  // namespace renttest
