// The house clock: deadline, renovation timers, completion and time in the background.
#include "house_fixture.hpp"

namespace flip_test {
namespace {

// The paint goes from 40 to 60 when the job ends. The house value then rises by 2970, which is the
// repair amount of 2700 plus a tenth of it, and only the offer of buyer 0, whose paint request was
// still open, rises by the same sum.
TEST_F(HouseWorld, FinishedPaintRaisesValueAndTheBuyersWhoAskedForIt) {
    HouseBaseValueHolder* h = buy("hr3c2_7", 200000, houseValueStatus::normal, 40, 450);
    // Buyer 0 asked for paint; buyer 1 did too but it is already done; the others did not.
    (*(*h->BuyerRequests)[0]) = {{BuyerRequest::fixPaint, true}, {BuyerRequest::fixRoof, true}};
    (*(*h->BuyerRequests)[1]) = {{BuyerRequest::fixPaint, false}};
    (*(*h->BuyerRequests)[2]) = {{BuyerRequest::fixKitchen, true}};
    (*(*h->BuyerRequests)[3]) = {{BuyerRequest::fixKitchen, true}};
    frames(20);
    // This comes after the frames because the panel hands the offers to the cards during them.
    // With no matching house on the cards, the raise has to reach the record's own lists.
    openHouse->currentHouseIndex = -1;  // the open house shows another house
    auto before = *h->OfferPrices;
    int value = h->valueNumber;
    // Planted by hand, so that its absence further down shows that finishing the job removed it.
    notes->CreateNotification("Paint fix is complete!", 600, "");

    h->BeginSpecsTimer(SpecsTimerType::paint, 2, 20);
    EXPECT_TRUE(panel->IsTimerActive(SpecsTimerType::paint));
    EXPECT_TRUE(panel->IsThisBuyerRequest(BuyerRequest::fixPaint));
    // 61 frames of 1/30 s make about 2.03 s.
    frames(61);  // a little over 2 s

    EXPECT_FLOAT_EQ(h->paintValue, 60);
    EXPECT_FALSE(h->startPaintTimer);
    EXPECT_EQ(h->singleRepairAmountValue, 2700);  // trunc(60 × 45)
    EXPECT_EQ(h->valueNumber, value + 2970);
    EXPECT_EQ(panel->houseValue, value + 2970);
    EXPECT_EQ((*h->OfferPrices)[0], before[0] + 2970);
    EXPECT_EQ((*h->OfferPrices)[1], before[1]);
    EXPECT_EQ((*h->OfferPrices)[2], before[2]);
    EXPECT_FALSE((*(*h->BuyerRequests)[0])[BuyerRequest::fixPaint]);
    EXPECT_FALSE(panel->IsThisBuyerRequest(BuyerRequest::fixPaint));
    EXPECT_TRUE(panel->IsThisBuyerRequest(BuyerRequest::fixRoof));
    EXPECT_FALSE(notes->HasNotification("Paint fix is complete!"));

    // The raised offer reached the backend.
    auto value1 = stored(h->StorageKey());
    ASSERT_TRUE(value1);
    EXPECT_EQ(eng::Json::parse(*value1)["OfferPrices"][0], before[0] + 2970);
}

TEST_F(HouseWorld, RaiseGoesThroughTheOpenHouseCardsWhenTheyShowTheHouse) {
    HouseBaseValueHolder* h = buy("hr3c2_8", 200000, houseValueStatus::normal, 40, 450);
    frames(20);  // the panel hands the offers to the cards
    auto* card = openHouse->OffersObjects[0].get();
    // The card must hold the very map of the house, not an equal copy. The request opened through
    // the card below is therefore open in the record too, and the last check reads the record to
    // see it closed.
    ASSERT_TRUE(card->BuyerFixesUpgradesDic.sameAs((*h->BuyerRequests)[0]));
    (*card->BuyerFixesUpgradesDic)[BuyerRequest::fixCurb] = true;
    int before = card->offerPrice();
    h->BeginSpecsTimer(SpecsTimerType::curb, 1, 20);
    // 40 frames are about 1.33 s, enough for the job of one second.
    frames(40);
    EXPECT_EQ(card->offerPrice(), before + 2970);
    EXPECT_EQ((*h->OfferPrices)[0], before + 2970);  // written back to the house
    EXPECT_FALSE((*(*h->BuyerRequests)[0])[BuyerRequest::fixCurb]);
}

// 90 + 20 would be 110, so the result shows the cap and not the sum.
TEST_F(HouseWorld, SpecValueStopsAt98) {
    HouseBaseValueHolder* h = buy("hr3c2_9", 200000, houseValueStatus::normal, 90);
    h->BeginSpecsTimer(SpecsTimerType::kitchen, 1, 20);
    frames(40);
    EXPECT_FLOAT_EQ(h->kitchenValue, 98);
}

// The roof job takes the roof from 40 to 60 and leaves the house bad. The flag changes only when
// the curb job has ended as well, so finishing one of the two must not be enough.
TEST_F(HouseWorld, RuinedHouseTurnsGoodOnlyWhenRoofAndCurbAreBothRepaired) {
    HouseBaseValueHolder* h = buy("hr3c2_10", 200000, houseValueStatus::normal, 10);
    h->roofValue = 40;
    h->curbValue = 10;
    h->BeginSpecsTimer(SpecsTimerType::roof, 1, 20);
    frames(40);
    EXPECT_FLOAT_EQ(h->roofValue, 60);
    EXPECT_FALSE(h->isGoodCondition);
    h->BeginSpecsTimer(SpecsTimerType::curb, 1, 20);
    frames(40);
    EXPECT_TRUE(h->isGoodCondition);
    EXPECT_TRUE(eng::Log::contains("bad to good curb"));
    EXPECT_EQ(h->houseID, "hr3c2_10");  // the id stays
    // The grey flash fades out at graySpeed and switches the effect off.
    frames(30);
    EXPECT_FALSE(h->startGrayScale);
    EXPECT_FALSE(cam->GetComponent<eng::GrayscaleEffect>()->enabled());
}

TEST_F(HouseWorld, OpenHouseScreenHoldsEveryClock) {
    HouseBaseValueHolder* h = buy("hr3c2_11", 200000);
    h->BeginSpecsTimer(SpecsTimerType::bathroom, 5, 10);
    float deadline = h->mainTimer;
    openHouse->object().SetActive(true);
    // Three seconds pass with the screen open. Neither the job nor the deadline may lose any of
    // them, and both are compared with their values from before.
    frames(90);
    EXPECT_FLOAT_EQ(h->bathroomTimer, 5);
    EXPECT_FLOAT_EQ(h->mainTimer, deadline);
    openHouse->object().SetActive(false);
    frames(3);
    EXPECT_LT(h->bathroomTimer, 5);
}

TEST_F(HouseWorld, DeadlineRunsOutOnce) {
    HouseBaseValueHolder* h = buy("hr3c2_12", 200000);
    // 20 frames are about 0.67 s, more than the half second left, so the exact zero below also
    // shows that the timer does not run on into negative values.
    h->mainTimer = 0.5f;
    frames(20);
    EXPECT_FALSE(h->startMainTimer);
    EXPECT_FLOAT_EQ(h->mainTimer, 0);
    EXPECT_TRUE(eng::Log::contains("Time is up for: hr3c2_12"));
}

// Two minutes away are taken from every timer, held or not: the roof goes from 100 to 0 rather
// than to -20, the kitchen from 500 to 380. Being held only delays the completion, which follows
// in the first frame after the hold ends.
TEST_F(HouseWorld, BackgroundTimeCountsForHeldTimersToo) {
    HouseBaseValueHolder* h = buy("hr3c2_13", 200000);
    h->BeginSpecsTimer(SpecsTimerType::roof, 100, 10);
    h->BeginSpecsTimer(SpecsTimerType::kitchen, 500, 10);
    h->WorkshopExteriorPause = true;  // rain holds the exterior
    float deadline = h->mainTimer;
    world.pause();
    world.resume(120);
    frames(1);
    // Both lines are expected, one for a held timer and one for a running one. The spelling has to
    // match the logged text.
    EXPECT_TRUE(eng::Log::contains("pasued? :True"));
    EXPECT_TRUE(eng::Log::contains("pasued? :False"));
    EXPECT_FLOAT_EQ(h->roofTimer, 0);
    EXPECT_TRUE(h->startRoofTimer);  // held: not completed yet
    // The tolerance covers the single frame of 1/30 s that runs after the resume.
    EXPECT_NEAR(h->kitchenTimer, 380, 0.1);
    EXPECT_NEAR(h->mainTimer, deadline - 120, 0.1);
    h->WorkshopExteriorPause = false;
    frames(1);
    EXPECT_FALSE(h->startRoofTimer);
    // The house was bought with the default of 20 for each part, and the job adds 10.
    EXPECT_FLOAT_EQ(h->roofValue, 30);
}

}  // namespace
}  // namespace flip_test
