/*
 * Exercises a single work icon and the offer to finish its job for gems, with a freshly built
 * CrewScene per scenario. The usual path sets timers, gain and wallet, makes an icon with s.icon
 * and presses FinishTaskButton, which prices and opens s.finish; PurchaseButton then takes the
 * gems and sets the job's timer to zero. Local effects show at once, while the backend's balance
 * or refusal is read after settle(). The other scenarios cover rain, too few gems and a job that
 * ended before the offer was taken.
 */
#include <gtest/gtest.h>

#include "game_renovation/crew_scene.hpp"

namespace crews_test {
namespace {

using WM = WrokerManager;

TEST(WorkIcon, AHandymanIsNeverHeldAndAManagerHasNoTimerToFinish) {
    CrewScene s("icon-kinds");
    HouseBaseValueHolder* h = s.house();
    // 75 seconds is one minute and 15 seconds, hence the label "1:15" below.
    h->kitchenTimer = 75;
    WrokerManagerHUD* handy = s.icon(WM::handyman, false, HandyManType::handymanKitchen);
    WrokerManagerHUD* pm = s.icon(WM::projectmanager);
    // Both holds are switched on together, and the kitchen delay matches this handyman's own job,
    // so a missing exemption for either would show as a suspended element.
    s.gc->isRaining = s.gc->isKitchenDelay = true;
    s.frames(0.1);
    EXPECT_EQ(handy->timerText->text, "1:15");
    EXPECT_FALSE(handy->suspendedElement[0]->activeSelf());
    EXPECT_TRUE(handy->timerBackground->activeSelf());
    EXPECT_FALSE(pm->timerBackground->activeSelf());
    EXPECT_FALSE(pm->timerText->enabled());
    EXPECT_FALSE(pm->button->interactable);
    EXPECT_FALSE(pm->StopTimer);  // no timer runs out for a manager
}

TEST(FinishNow, ThePriceIsTheJobsGainStepPlusTheLevelBonus) {
    struct Bonus {
        int32_t level, bonus;
    };
    // The levels sit on both sides of the steps: 2 at level 0, then 3 from 1, 4 from 3, 5 from 5,
    // 6 from 7, 7 from 10, 8 from 13, 9 from 16 and 10 from 20. Level -1 gives 10, the same as the
    // highest levels tried.
    for (const Bonus& b : {Bonus{-1, 10}, Bonus{0, 2}, Bonus{1, 3}, Bonus{2, 3}, Bonus{3, 4}, Bonus{4, 4}, Bonus{5, 5},
                           Bonus{6, 5}, Bonus{7, 6}, Bonus{9, 6}, Bonus{10, 7}, Bonus{12, 7}, Bonus{13, 8}, Bonus{15, 8},
                           Bonus{16, 9}, Bonus{19, 9}, Bonus{20, 10}, Bonus{21, 10}})
        EXPECT_EQ(WrokerManagerHUD::FinishLevelBonus(b.level), b.bonus) << b.level;

    // The bounds are 25, 50 and 75; a gain below 25 keeps the price the popup showed last.
    struct Case {
        WM kind;
        HandyManType hmt;
        float gain;
        int32_t level, previous, price;
        const char* question;
    };
    // A gain of 25 adds 0, 50 adds 3 and 75 adds 5 before the level bonus. So gain 74.9 at level 7
    // costs 3 + 6 = 9, and gain 75 at level 0 costs 5 + 2 = 7. Below 25 the previous price is the
    // base: 7 + 2 = 9. A handyman without a job also keeps that base, even at gain 75, and leaves
    // the question untouched.
    for (const Case& c : {Case{WM::paintingcrew, HandyManType::none, 25, 20, 99, 10, "Finish paint task now?"},
                          Case{WM::roofers, HandyManType::none, 75, 0, 99, 7, "Finish roof task now?"},
                          Case{WM::landscaper, HandyManType::none, 50, 0, 99, 5, "Finish Curb Appeal task now?"},
                          Case{WM::handyman, HandyManType::handymanBathroom, 74.9f, 7, 99, 9, "Finish bathroom task now?"},
                          Case{WM::floorlayers, HandyManType::none, 24.9f, 0, 7, 9, "Finish flooring task now?"},
                          Case{WM::handyman, HandyManType::none, 75, 0, 7, 9, "before"}}) {
        CrewScene s("finish-price");
        HouseBaseValueHolder* h = s.house();
        // The five jobs share one gain and one timer value, so what differs between rows comes
        // from the icon's kind and job.
        h->paintAddedAmount = h->roofAddedAmount = h->curbAddedAmount = h->bathroomAddedAmount = h->flooringAddedAmount =
            c.gain;
        h->paintTimer = h->roofTimer = h->curbTimer = h->bathroomTimer = h->flooringTimer = 100;
        s.g.wallet->level = c.level;
        // A leftover price of 99 would stand out if the gain step failed to replace it; the two
        // rows that start from 7 rely on it being kept.
        s.finish->price = c.previous;
        s.hud->finishTaskPopupBodyText->text = "before";
        WrokerManagerHUD* icon = s.icon(c.kind, false, c.hmt);
        icon->FinishTaskButton();
        EXPECT_EQ(s.finish->price, c.price) << c.question;
        EXPECT_EQ(s.hud->finishTaskPopupPriceText->text, std::to_string(c.price));
        EXPECT_EQ(s.hud->finishTaskPopupBodyText->text, c.question);
        EXPECT_TRUE(s.finish->object().activeSelf());
        EXPECT_EQ(s.finish->ReferenceObject.get(), icon);
    }
}

TEST(FinishNow, AJobHeldByRainShowsTheDelayInstead) {
    CrewScene s("finish-rain");
    HouseBaseValueHolder* h = s.house();
    h->startRoofTimer = true;
    h->roofTimer = h->kitchenTimer = 100;
    s.gc->isRaining = true;
    s.icon(WM::roofers, true)->FinishTaskButton();
    EXPECT_TRUE(s.rainPopup->activeSelf());
    EXPECT_FALSE(s.finish->object().activeSelf());
    // Closed by hand, so that the check after the next press sees what the handyman's icon did and
    // not the roofers' leftover popup.
    s.rainPopup->SetActive(false);
    s.icon(WM::handyman, false, HandyManType::handymanKitchen)->FinishTaskButton();
    EXPECT_FALSE(s.rainPopup->activeSelf());
    EXPECT_TRUE(s.finish->object().activeSelf());
}

TEST(FinishNow, PayingEndsTheJobAndItsNotifications) {
    CrewScene s("finish-pay");
    HouseBaseValueHolder* h = s.house();
    h->startBathroomTimer = true;
    h->bathroomTimer = 300;
    // Gain 25 adds 0 and level 0 adds 2, so the price is 2 and 50 gems become 48.
    h->bathroomAddedAmount = 25;
    s.panel->isPersonalTaskActive = true;
    // The spelling has to match the text the game cancels when the job ends, because notifications
    // are looked up by their text. The paint one is there to show that another job's notification
    // survives.
    s.notes->CreateNotification("Bathrtoom fix is complete!", 300, "");
    s.notes->CreateNotification("Paint fix is complete!", 300, "");
    s.g.wallet->gems = 50;
    s.g.wallet->level = 0;
    WrokerManagerHUD* icon = s.icon(WM::bathroomspecialist, true);
    icon->FinishTaskButton();
    s.finish->PurchaseButton();
    EXPECT_EQ(s.g.wallet->gems, 48);
    EXPECT_EQ(h->bathroomTimer, 0);
    EXPECT_FALSE(s.panel->isPersonalTaskActive);
    EXPECT_FALSE(s.notes->HasNotification("Bathrtoom fix is complete!"));
    EXPECT_TRUE(s.notes->HasNotification("Paint fix is complete!"));
    // The popup closes over a short time, so its state is read after 0.3 seconds and not straight
    // after the purchase.
    s.frames(0.3);
    EXPECT_FALSE(s.finish->object().activeSelf());
    s.g.settle();
    EXPECT_EQ(s.g.balance("GM"), 48);

    // Short of gems: nothing is taken and the job runs on.
    h->bathroomTimer = 300;
    // One gem is one short of the price of 2, since gain and level are unchanged.
    s.g.wallet->gems = 1;
    s.icon(WM::bathroomspecialist)->FinishTaskButton();
    s.finish->PurchaseButton();
    EXPECT_TRUE(s.noGems->activeSelf());
    EXPECT_EQ(s.g.wallet->gems, 1);
    EXPECT_EQ(h->bathroomTimer, 300);

    // Refused by the backend: what was done here stays done.
    s.g.wallet->gems = 50;
    // The refusal arrives during settle(), after the gems were taken and the timer cleared
    // locally. Neither is rolled back, and the loading cover has to come down on this path too.
    s.g.backend.faults().add("SubtractUserCurrency", 1123, "service unavailable");
    s.icon(WM::bathroomspecialist)->FinishTaskButton();
    s.finish->PurchaseButton();
    s.g.settle();
    EXPECT_TRUE(s.g.mentioned("PurchaseFinishTaskFailed error"));
    EXPECT_EQ(s.g.wallet->gems, 48);
    EXPECT_EQ(h->bathroomTimer, 0);
    EXPECT_FALSE(s.finish->loading->activeSelf());
}

TEST(FinishNow, AJobThatRanOutWhileTheOfferWasOpenIsNotSold) {
    // The offer is taken while the icon shows its done look, and after the icon has gone.
    for (double wait : {0.5, 2.5}) {
        CrewScene s("finish-late");
        HouseBaseValueHolder* h = s.house();
        h->startBathroomTimer = true;
        h->bathroomTimer = 0.3f;
        s.g.wallet->gems = 50;
        // The pointer is not used after the wait, because in the 2.5 second run the icon has
        // already left the scene.
        WrokerManagerHUD* icon = s.icon(WM::bathroomspecialist);
        icon->FinishTaskButton();
        ASSERT_TRUE(s.finish->object().activeSelf());
        s.frames(wait);
        s.finish->PurchaseButton();
        s.frames(0.3);
        EXPECT_FALSE(s.finish->object().activeSelf()) << wait;
        s.g.settle();
        EXPECT_EQ(s.g.wallet->gems, 50) << wait;
        EXPECT_EQ(s.g.balance("GM"), 50) << wait;
    }
    // Pressing a done icon offers nothing.
    CrewScene s("finish-done");
    HouseBaseValueHolder* h = s.house();
    h->startKitchenTimer = true;
    h->kitchenTimer = 0.3f;
    WrokerManagerHUD* icon = s.icon(WM::kitchenspecialist);
    s.frames(0.5);
    // Confirms that the 0.3 second job has run out, so the press below meets an icon in its done
    // state and not a running one.
    ASSERT_TRUE(icon->StopTimer);
    icon->FinishTaskButton();
    EXPECT_FALSE(s.finish->object().activeSelf());
}

}  // namespace
}  // namespace crews_test
