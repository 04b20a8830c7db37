// The rental detail panel: what each state shows, and its buttons.
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "game/ui/fixed_text.hpp"
#include "rental_screens.hpp"

namespace renttest {
namespace {

using A = IncomePropertyScreen_HouseUIActionEnum;

// Seeds the record first and reaches the panel by a real tap on the row's button, so the whole
// path from record through row to label is covered. Values not set here, such as the 300 rent and
// the address, come from the fixture's rental().
TEST(RentDetail, OpensFromTheRowWithTheHouseAndItsLease) {
    RentalScreens s("detail-open");
    RentHouse& r = s.rental("hg1c1_000001", S::IS_RENTED, 0, 150000);
    r.totalEarn = 4200;
    r.leaseTerm = 2;
    r.valueChange = RentHouseValueChange::UP;
    s.open();
    // The row is looked up only after open(), since row() searches the rows the screen has on
    // display.
    EXPECT_NE(s.tap(s.row("hg1c1_000001")->button_detail), "");
    HouseRentDetailLogic& d = *s.detail;
    ASSERT_TRUE(d.object().activeSelf());
    EXPECT_EQ(d.HouseId(), "hg1c1_000001");
    // The picture name is the house id without its "_000001" ending.
    EXPECT_EQ(d.img_house->sprite.name, "hg1c1");
    EXPECT_TRUE(RentalScreens::on(d.obj_oneStory));
    EXPECT_FALSE(RentalScreens::on(d.obj_twoStory));
    EXPECT_EQ(s.text(d.text_address), "12 Elm Street hg1c1_000001");
    EXPECT_EQ(s.text(d.text_bedroomCount), "3bd");
    EXPECT_EQ(s.text(d.text_leaseTerm), "2 Year(s)");
    EXPECT_EQ(s.text(d.text_paymentPerMonth), "300 / Month");
    EXPECT_EQ(s.text(d.text_houseBaseValue), "150,000");
    EXPECT_EQ(s.text(d.text_buyPrice), "80,000");
    EXPECT_EQ(s.text(d.text_repairCost), "10,000");  // spent 90,000 on a house bought for 80,000
    EXPECT_EQ(s.text(d.text_totalEarn), "4,200");
    EXPECT_TRUE(RentalScreens::on(d.obj_arrowUp));
    EXPECT_TRUE(RentalScreens::on(d.obj_buttonBreakLease));
    // rental() leaves collectPayment at 0 unless told otherwise, so there is nothing to collect
    // and the disabled form of the button shows.
    EXPECT_TRUE(RentalScreens::on(d.obj_buttonCantCollectMoney));
    EXPECT_FALSE(d.img_house->gray);

    // Its buttons go through the screen: breaking the lease asks for gems.
    EXPECT_NE(s.tap(d.button_breakLease), "");
    // The tap must reach the screen's gem dialog, which the fixture placed inactive; finding it
    // active shows that the panel handed the action on.
    EXPECT_TRUE(s.gems->object().activeSelf());
    EXPECT_EQ(s.text(s.gems->text_title), "Break lease");
}

// One state with the rent waiting in it, and what the panel must then show. The last three flags
// stand for the rent figure, the eviction mark and the repair mark.
struct DetailCase {
    S status;
    int32_t waiting;
    // The vectors are compared element by element, so these names must keep the order of the
    // buttons array in the test, not the order on screen.
    std::vector<std::string> buttons;  // shown, in the order below
    const char* rent;
    const char* cantCollect;
    bool rentShown, evictMark, repairMark;
};

// Feeds one panel each state in turn without resetting it, so a button or mark left over from the
// row before would fail the next one.
TEST(RentDetail, EachStateShowsItsButtonsMarksAndRent) {
    RentalScreens s("detail-states");
    // The repair row is the one with rent waiting, 50, and the one that shows "collect" in place
    // of "cant-collect". The ended row expects a rent of 0 although the same 300 is passed for
    // each state.
    const std::vector<DetailCase> table{
        {S::IS_ENDED, 0, {"re-lease", "sale/rent", "cant-collect"}, "0 / Month", "0", true, false, false},
        {S::IS_EVICT, 0, {"speed-up-evict", "cant-collect"}, "300 / Month", "300", false, true, false},
        {S::IS_EMERGENCY_REPAIR, 50, {"speed-up-repair", "collect"}, "300 / Month", "300", false, false, true},
        {S::PAST_DUE, 0, {"evict", "cant-collect"}, "300 / Month", "300", true, false, false},
        {S::NEED_EMERGENCY_REPAIR, 0, {"fix", "cant-collect"}, "300 / Month", "300", true, false, false},
        {S::FREE, 0, {"cant-collect"}, "300 / Month", "300", true, false, false},
    };
    s.rental("hg1c1_000001", S::IS_RENTED);
    HouseRentDetailLogic& d = *s.detail;
    // The panel is switched on by hand, as this test fills it directly and does not go through the
    // screen.
    d.object().SetActive(true);
    for (const auto& c : table) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // Besides state and waiting rent the arguments stay fixed: 0.5 must come back as the lease
        // bar, 0.25 as the payment bar and the final 7 as the eviction cost.
        d.SetRentInfo(1, false, 0.5f, 300, 0.25f, c.waiting, 80000, 0, 0, 100000, RentHouseValueChange::EQUAL,
                      c.status, 7);
        std::vector<std::string> shown;
        const std::pair<eng::Ref<eng::Object>*, const char*> buttons[] = {
            {&d.obj_buttonBreakLease, "break"},        {&d.obj_buttonEvict, "evict"},
            {&d.obj_buttonSpeedUpEvict, "speed-up-evict"}, {&d.obj_buttonFixEmergency, "fix"},
            {&d.obj_buttonSpeedUpFixEmergency, "speed-up-repair"}, {&d.obj_buttonReLease, "re-lease"},
            {&d.obj_buttonSaleRent, "sale/rent"},      {&d.obj_buttonCollectMoney, "collect"},
            {&d.obj_buttonCantCollectMoney, "cant-collect"}};
        // Collects the names of the shown buttons in array order, which makes a surplus button
        // fail just as a missing one does.
        for (const auto& [o, name] : buttons)
            if (RentalScreens::on(*o)) shown.push_back(name);
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(s.text(d.text_paymentPerMonth), c.rent);
        EXPECT_EQ(d.text_moneyCantCollect->text(), c.cantCollect);
        EXPECT_EQ(RentalScreens::on(d.obj_paymentPerMonth), c.rentShown);
        EXPECT_EQ(RentalScreens::on(d.obj_evictInProgress), c.evictMark);
        EXPECT_EQ(RentalScreens::on(d.obj_repairInProgress), c.repairMark);
        EXPECT_EQ(s.text(d.text_evictCost), "7");
        EXPECT_FLOAT_EQ(d.image_leaseProgress->fillAmount, 0.5f);
        EXPECT_FLOAT_EQ(d.image_paymentProgress->fillAmount, 0.25f);
    }
}

// Follows a finished lease from the panel's button to the record, the wallet and back to the
// panel.
TEST(RentDetail, ReLeasingNeedsNoConfirmationAndKeepsTheRentAndTerm) {
    RentalScreens s("detail-relet");
    // The 200 is rent still waiting when the lease ends; it must not be lost when the new lease
    // starts.
    RentHouse& r = s.rental("hg1c1_000001", S::IS_ENDED, 200);
    r.leaseTerm = 3;
    s.open();
    // Calls the action a row would send, since the row's own button is covered by the first test.
    s.screen->OnHouseUIAction("hg1c1_000001", A::Detail);
    EXPECT_NE(s.tap(s.detail->button_reLease), "");
    EXPECT_FALSE(s.gems->object().activeSelf());
    const RentHouse* after = s.record("hg1c1_000001");
    EXPECT_EQ(after->status, S::IS_RENTED);
    EXPECT_EQ(after->paymentPerMonth, 300);
    EXPECT_EQ(after->leaseTerm, 3);
    // 1000 staged by the fixture plus the 200 waiting gives 1200.
    EXPECT_EQ(s.g.wallet->cash, 1200);  // the waiting rent was paid out first
    // The panel shows the new lease at the next refresh.
    EXPECT_TRUE(RentalScreens::on(s.detail->obj_buttonReLease));
    // Runs long enough for the screen's periodic refresh. The checks on both sides show that the
    // record changes at once while the panel follows later.
    s.g.runFor(2.2);
    EXPECT_FALSE(RentalScreens::on(s.detail->obj_buttonReLease));
    EXPECT_TRUE(RentalScreens::on(s.detail->obj_buttonBreakLease));
}

}  // namespace
}  // namespace renttest
