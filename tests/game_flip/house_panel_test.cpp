// The house panel: deadline display, automatic popups, questions and spending.
#include "house_fixture.hpp"

namespace flip_test {
namespace {

// The limit itself counts as red: 10.0 is red while 10.1 is not, though both read 0:10. A sold
// house shows 00:00 on the default background even with 5 s left, so being sold outranks the
// limit.
TEST_F(HouseWorld, DeadlineTurnsRedAtTenSecondsUnlessSold) {
    HouseBaseValueHolder* h = buy("hr3c2_20", 200000);
    // Without the pause the frame before each check would take 1/30 s off, and 10.1 and 10.0 would
    // no longer be tested as written.
    h->pauseTimer = true;
    struct Case {
        float timer;
        bool sold;
        const char* picture;
        const char* text;
    };
    for (Case c : {Case{10.1f, false, "timer_default", "0:10"}, Case{10.0f, false, "timer_red", "0:10"},
                   Case{125, false, "timer_default", "2:05"}, Case{5, true, "timer_default", "00:00"}}) {
        h->mainTimer = c.timer;
        h->isSold = c.sold;
        frames(1);
        EXPECT_EQ(panel->timerBackground->sprite.name, c.picture) << c.timer;
        EXPECT_EQ(panel->TimerText->text, c.text) << c.timer;
    }
}

TEST_F(HouseWorld, ExtraTimeIsOfferedOnceWhileWorkRuns) {
    HouseBaseValueHolder* h = buy("hr3c2_21", 200000);
    frames(40);  // past the switch-over steps
    h->BeginSpecsTimer(SpecsTimerType::roof, 600, 10);
    // The deadline ends within the ten frames while the roof job still has almost all of its 600
    // s, which is the case that brings up the offer of time instead of the open house.
    h->mainTimer = 0.1f;
    frames(10);
    EXPECT_TRUE(addTime->activeSelf());
    EXPECT_TRUE(addTime->GetComponent<AddTimePopup>()->isOpenHouseOpen);
    EXPECT_FALSE(openHouse->object().activeSelf());
    // Closed by hand, so that a second popup for the same deadline would be seen.
    addTime->SetActive(false);
    frames(10);
    EXPECT_FALSE(addTime->activeSelf());  // not again for the same deadline end
    h->mainTimer = 5;  // bought time, ran out again
    // Reaching zero cleared this flag, so setting the timer alone would not start the countdown
    // again. The 200 frames below are about 6.7 s, more than the new 5 s.
    h->startMainTimer = true;
    frames(200);
    EXPECT_TRUE(addTime->activeSelf());
}

TEST_F(HouseWorld, OpenHouseOpensWithoutCloseWhenNothingRuns) {
    HouseBaseValueHolder* h = buy("hr3c2_22", 200000);
    frames(40);
    // 0.1 s is about three frames; the other two leave room for the screen to open.
    h->mainTimer = 0.1f;
    frames(5);
    EXPECT_TRUE(openHouse->object().activeSelf());
    EXPECT_FALSE(openHouse->closeButton->activeSelf());
}

// The rental list decides, matched by house id: with an entry for this house the ended deadline
// opens nothing and the rented sign shows. Once the list is empty a single frame takes the look
// back, so it follows the list and is not fixed in the record.
TEST_F(HouseWorld, RentedHouseShowsNoOpenHouseAndLooksRented) {
    HouseBaseValueHolder* h = buy("hr3c2_23", 200000);
    frames(40);
    RentHouse rented;
    rented.houseId = "hr3c2_23";
    rented.status = RentHouseStatus::IS_RENTED;
    rent->RentHouses.push_back(rented);
    h->mainTimer = 0.1f;
    frames(10);
    EXPECT_FALSE(openHouse->object().activeSelf());
    EXPECT_TRUE(h->rentedSign->activeSelf());
    EXPECT_EQ(panel->TimerText->text, "00:00");
    EXPECT_TRUE(panel->toggle);
    rent->RentHouses.clear();
    frames(1);
    EXPECT_FALSE(h->rentedSign->activeSelf());
    EXPECT_FALSE(panel->toggle);
}

// Each call starts from the full 101 s it is given, not from what the last call left. The cuts
// follow one another: the project manager halves 101 to 50.5, truncated to 50, then the general
// contractor takes 30 % of that 50, which leaves 35. The added amount of 12 is not shortened.
TEST_F(HouseWorld, ManagersShortenTheWork) {
    HouseBaseValueHolder* h = buy("hr3c2_24", 200000);
    panel->InitSpecsTimer(SpecsTimerType::flooring, 101, 12);
    EXPECT_FLOAT_EQ(h->flooringTimer, 101);
    panel->UpdateWorkerManagers(WrokerManager::projectmanager);
    panel->InitSpecsTimer(SpecsTimerType::flooring, 101, 12);
    EXPECT_FLOAT_EQ(h->flooringTimer, 50);  // trunc(101 - 50.5)
    panel->UpdateWorkerManagers(WrokerManager::generalcontractor);
    panel->InitSpecsTimer(SpecsTimerType::flooring, 101, 12);
    EXPECT_FLOAT_EQ(h->flooringTimer, 35);  // then trunc(50 - 15)
    EXPECT_FLOAT_EQ(h->flooringAddedAmount, 12);
    EXPECT_TRUE(panel->IsWorkerManagerActive(WrokerManager::generalcontractor));
    EXPECT_FALSE(panel->IsWorkerManagerActive(WrokerManager::roofers));
    EXPECT_TRUE((*h->activeWorkerManagerDic)[WrokerManager::projectmanager]);  // the record's own map
}

TEST_F(HouseWorld, SpendingGoesToTheRecordAndReadsInMillions) {
    HouseBaseValueHolder* h = buy("hr3c2_25", 999000);
    // The sum stops one short of a million, the last value written with all its digits. The price
    // counts as spent but not as a repair, so the two totals differ by 999,000.
    panel->UpdateSpentNumber(999);
    EXPECT_EQ(h->spentNumber, 999999);
    EXPECT_EQ(h->totalRepairsAmount, 999);
    EXPECT_EQ(panel->houseSpentText->text, "999,999");
    // This brings the total to exactly 1,250,000, which is shown rounded up to one decimal.
    panel->UpdateSpentNumber(250001);
    EXPECT_EQ(panel->houseSpentText->text, "1.3M");
}

// A request counts only while its entry is true. The roof entry is present but turned to false,
// the kitchen has no entry at all, and both must answer no.
TEST_F(HouseWorld, BuyerRequestNeedsAnOpenRequest) {
    HouseBaseValueHolder* h = buy("hr3c2_26", 200000);
    SharedRequestMap first({{BuyerRequest::fixRoof, true}});
    PictureList pictures({eng::Picture("a"), eng::Picture("b"), eng::Picture("c")});
    PriceList prices({1, 2, 3});
    RequestMapList requests({first, SharedRequestMap({{BuyerRequest::fixPaint, true}}), SharedRequestMap()});
    RequestTextList texts({{}, {}, {}});
    NameList names({"a", "b", "c"});
    panel->UpdateOffersValues(pictures, prices, requests, texts, names);
    // The record must take the given list itself, not a copy. The request maps are shared in the
    // same way, so the change made through "first" below reaches the panel without another update.
    EXPECT_TRUE(h->OfferPrices.sameAs(prices));
    EXPECT_TRUE(panel->IsThisBuyerRequest(BuyerRequest::fixRoof));
    (*first)[BuyerRequest::fixRoof] = false;
    EXPECT_FALSE(panel->IsThisBuyerRequest(BuyerRequest::fixRoof));
    EXPECT_FALSE(panel->IsThisBuyerRequest(BuyerRequest::fixKitchen));
}

TEST_F(HouseWorld, PanelOutlivesItsRecord) {
    HouseBaseValueHolder* h = buy("hr3c2_27", 200000);
    // A second handle to the same list, taken while the record still exists; it keeps the prices
    // alive after the record is gone.
    PriceList prices = h->OfferPrices;
    world.Destroy(&h->object());
    frames(2);
    EXPECT_FALSE(panel->currentHouseBaseValueHolderScript);
    EXPECT_EQ(prices->size(), 4u);  // the lists stay valid
    EXPECT_FALSE(panel->IsTimerActive(SpecsTimerType::paint));
    // With no record behind the panel these calls have nothing to write to. The test asks only
    // that they and the next frames return normally.
    panel->UpdateSpentNumber(10);
    panel->InitSpecsTimer(SpecsTimerType::paint, 10, 1);
    frames(2);
}

}  // namespace
}  // namespace flip_test
