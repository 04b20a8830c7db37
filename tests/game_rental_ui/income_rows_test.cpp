// The rows of the income property screen: what each state shows, the order, and how the
// periodic refresh and the abandonment check follow the records.
#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "game/ui/fixed_text.hpp"
#include "rental_screens.hpp"

namespace renttest {
namespace {

// One line of the state table: a status and what its row must show while no money waits.
struct Shown {
    S status;
    const char* action;  // the one action button shown, or ""
    const char* label;   // the label shown, or ""
    bool gray;
    const char* cantCollect;  // what stands where no money waits
};

// Joins the names of all the action buttons that are on. Two at once would give something like
// evict+sale/rent, which matches no entry of the table, so this also proves that the others are
// hidden.
std::string actionShown(const IncomePropertyScreen_HouseUI& r) {
    std::string out;
    const std::pair<const eng::Ref<eng::Object>*, const char*> actions[] = {
        {&r.obj_breakLease, "break lease"}, {&r.obj_evict, "evict"},           {&r.obj_speedUpEvict, "speed up eviction"},
        {&r.obj_saleRent, "sale/rent"},     {&r.obj_fixEmergency, "fix emergency"}, {&r.obj_speedUpFixEmergency, "speed up repair"}};
    for (const auto& [obj, name] : actions)
        if (RentalScreens::on(*obj)) out += out.empty() ? name : std::string("+") + name;
    return out;
}

// The same for the three labels. An empty result means that none of them is on.
std::string labelShown(const IncomePropertyScreen_HouseUI& r) {
    std::string out;
    const std::pair<const eng::Ref<eng::Object>*, const char*> labels[] = {
        {&r.obj_pastDue, "past due"}, {&r.obj_evictionNotice, "eviction notice"}, {&r.obj_emergencyRepair, "emergency"}};
    for (const auto& [obj, name] : labels)
        if (RentalScreens::on(*obj)) out += out.empty() ? name : std::string("+") + name;
    return out;
}

TEST(IncomeRows, EachStateShowsItsOneActionAndLabel) {
    RentalScreens s("rows-states");
    // The rentals are made with no money waiting, so each row shows its cantCollect text. An ended
    // lease shows 0 there, the other states 300.
    const std::vector<Shown> table{
        {S::IS_RENTED, "break lease", "", false, "300"},
        {S::FREE, "", "", false, "300"},
        {S::PAST_DUE, "evict", "past due", true, "300"},
        {S::IS_EVICT, "speed up eviction", "eviction notice", true, "300"},
        {S::IS_ENDED, "sale/rent", "", false, "0"},
        {S::NEED_EMERGENCY_REPAIR, "fix emergency", "emergency", true, "300"},
        {S::IS_EMERGENCY_REPAIR, "speed up repair", "emergency", true, "300"},
        {S::TENANT_BREAK_LEASE, "", "", true, "300"},
    };
    for (size_t i = 0; i < table.size(); ++i) s.rental("hg1c1_00000" + std::to_string(i), table[i].status);
    s.open();
    ASSERT_EQ(s.rows().size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& c = table[i];
        // Looked up by id and not by position, because the screen sorts its rows and they need not
        // stand in the order in which the records were made.
        auto* r = s.row("hg1c1_00000" + std::to_string(i));
        ASSERT_NE(r, nullptr);
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(actionShown(*r), c.action);
        EXPECT_EQ(labelShown(*r), c.label);
        EXPECT_EQ(r->img_house->gray, c.gray);
        // The gray picture and the error colour of the time bar go together, so a single flag in
        // the table covers both.
        EXPECT_EQ(r->img_timeFill->color, c.gray ? r->color_error : r->color_normal);
        EXPECT_FALSE(RentalScreens::on(r->obj_collectMoney));
        EXPECT_TRUE(RentalScreens::on(r->obj_cantCollectMoney));
        EXPECT_EQ(s.text(r->text_cantCollectMoney), c.cantCollect);
        EXPECT_TRUE(r->button_detail->object().activeInHierarchy());
        EXPECT_EQ(s.text(r->text_houseValue), "100,000");
    }
}

TEST(IncomeRows, MoneyWaitingShowsTheCollectButtonInEveryStateAndTheValueTrend) {
    RentalScreens s("rows-collect");
    // Three of these four states have no running tenancy, and rent that waits can still be
    // collected in them.
    const S states[] = {S::FREE, S::TENANT_BREAK_LEASE, S::IS_ENDED, S::PAST_DUE};
    for (int i = 0; i < 4; ++i) {
        RentHouse& r = s.rental("hg2c1_00000" + std::to_string(i), states[i], 1234 + i);
        // Odd rows rise and even rows fall, so the arrows are checked in both directions below.
        r.valueChange = i % 2 ? RentHouseValueChange::UP : RentHouseValueChange::DOWN;
    }
    s.open();
    for (int i = 0; i < 4; ++i) {
        auto* r = s.row("hg2c1_00000" + std::to_string(i));
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(RentalScreens::on(r->obj_collectMoney)) << i;
        EXPECT_FALSE(RentalScreens::on(r->obj_cantCollectMoney)) << i;
        EXPECT_EQ(r->text_collectMoney->text(), "1,23" + std::to_string(4 + i));
        EXPECT_EQ(RentalScreens::on(r->obj_arrowUp), i % 2 == 1);
        EXPECT_EQ(RentalScreens::on(r->obj_arrowDown), i % 2 == 0);
    }
}

// House 3 leads with 900. Houses 2 and 1 tie at 500, and the eviction puts 2 first despite its
// lower value. Of those with nothing waiting, the ended 5 comes before 4 and 6, which are left to
// their values of 200,000 and 70,000.
TEST(IncomeRows, SortedByMoneyThenEvictionThenEndedThenValue) {
    RentalScreens s("rows-order");
    s.rental("hg1c1_000001", S::IS_RENTED, 500, 90000);
    s.rental("hg1c1_000002", S::IS_EVICT, 500, 50000);
    s.rental("hg1c1_000003", S::IS_RENTED, 900, 10000);
    s.rental("hg1c1_000004", S::IS_RENTED, 0, 200000);
    s.rental("hg1c1_000005", S::IS_ENDED, 0, 20000);
    s.rental("hg1c1_000006", S::IS_RENTED, 0, 70000);
    s.open();
    s.g.runFor(2.2);  // sorted at the first refresh
    std::vector<std::string> order;
    // The ids have twelve characters, so substr(11) leaves the last digit.
    for (auto* r : s.rows()) order.push_back(r->houseId.substr(11));
    EXPECT_EQ(order, (std::vector<std::string>{"3", "2", "1", "5", "4", "6"}));
    // The screen's own list has to follow the same order as the rows, not just the objects on
    // show.
    ASSERT_EQ(s.screen->childs.size(), 6u);
    EXPECT_EQ(s.screen->childs[0]->GetComponent<IncomePropertyScreen_HouseUI>()->houseId, "hg1c1_000003");
}

TEST(IncomeRows, TheRefreshFollowsTheRecordsEveryTwoSecondsAndDropsRowsWhoseRecordIsGone) {
    RentalScreens s("rows-refresh");
    s.rental("hg1c1_000001", S::IS_RENTED);
    s.rental("hg1c1_000002", S::IS_RENTED);
    s.open();
    s.g.runFor(2.2);  // the first refresh has run
    s.record("hg1c1_000001")->collectPayment = 700;
    // Erased straight from the list, so the screen is not told and has to find out at its refresh
    // that the record is gone.
    s.rentals->RentHouses.erase(s.rentals->RentHouses.begin() + 1);
    // 3.7 s after opening, before the second refresh at about 4 s: the row still shows the old
    // amount and the dropped record still has its row.
    s.g.runFor(1.5);
    EXPECT_EQ(s.row("hg1c1_000001")->text_collectMoney->text(), "0");
    EXPECT_EQ(s.rows().size(), 2u);
    // 4.7 s after opening, so the second refresh has run.
    s.g.runFor(1.0);
    EXPECT_EQ(s.row("hg1c1_000001")->text_collectMoney->text(), "700");
    EXPECT_EQ(s.rows().size(), 1u);
    s.g.runFor(2.0);  // the list lets go of the row at the refresh after it was destroyed
    EXPECT_EQ(s.screen->childs.size(), 1u);

    // Hidden, nothing refreshes; shown again, the rows are built anew.
    s.screenObject->SetActive(false);
    s.record("hg1c1_000001")->collectPayment = 900;
    // Longer than one refresh interval, so a screen that kept refreshing while hidden would
    // already hold 900.
    s.g.runFor(3);
    EXPECT_EQ(s.screen->childs[0]->GetComponent<IncomePropertyScreen_HouseUI>()->moneyCollect, 700);
    s.open();
    // Read without letting time pass: opening builds the rows from the records and does not wait
    // for the first refresh.
    EXPECT_EQ(s.row("hg1c1_000001")->text_collectMoney->text(), "900");
    EXPECT_EQ(s.rows().size(), 1u);
}

TEST(IncomeRows, AnAbandonedHouseIsNoticedAtTheFiveSecondCheckAndClosingItSettlesTheLease) {
    RentalScreens s("rows-abandoned");
    s.rental("hg1c1_000001", S::IS_RENTED);
    RentHouse& left = s.rental("hg1c1_000002", S::TENANT_BREAK_LEASE, 500);
    // Set before the next rental is added, so the reference is not used after the list has grown.
    left.totalEarn = 1000;
    s.rental("hg1c1_000003", S::TENANT_BREAK_LEASE);
    s.open();
    // 4.5 s is short of the first check and 5.5 s is past it, which brackets the five seconds.
    s.g.runFor(4.5);
    EXPECT_FALSE(s.notice->object().activeSelf());
    s.g.runFor(1.0);
    ASSERT_TRUE(s.notice->object().activeSelf());
    // The notice shows what closing it will take from the wallet, not the 500 that still waits.
    EXPECT_EQ(s.text(s.notice->text_moneyCost), "-300");
    EXPECT_EQ(s.text(s.notice->text_content),
              "Rental located at\n12 Elm Street hg1c1_000002\nis uninhabitable. The tenant broke the lease.");

    // One notice at a time: the next check finds it still open.
    s.g.runFor(5.5);
    EXPECT_EQ(s.text(s.notice->text_content).find("hg1c1_000003"), std::string::npos);

    const int32_t cash = s.g.wallet->cash;
    EXPECT_NE(s.tap(s.notice->button_close), "");
    // Closing does two things: the waiting 500 is paid in and the 300 is taken, a net gain of 200.
    EXPECT_EQ(s.g.wallet->cash, cash + 500 - 300);
    EXPECT_EQ(s.record("hg1c1_000002")->status, S::IS_ENDED);
    // The house's earnings take both amounts as well: 1,000 + 500 - 300 = 1,200.
    EXPECT_EQ(s.record("hg1c1_000002")->totalEarn, 1000 + 500 - 300);
    // The row changes with the closing itself, without waiting for the next refresh.
    EXPECT_TRUE(RentalScreens::on(s.row("hg1c1_000002")->obj_saleRent));
    s.g.runFor(0.5);
    EXPECT_FALSE(s.notice->object().activeSelf());

    // The next abandoned house comes at a later check.
    s.g.runFor(5.5);
    ASSERT_TRUE(s.notice->object().activeSelf());
    EXPECT_NE(s.text(s.notice->text_content).find("hg1c1_000003"), std::string::npos);
}

}  // namespace
}  // namespace renttest
