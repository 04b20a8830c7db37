/*
 * Drives the controller's delays, rain outside or trouble in the kitchen, with scripted random
 * draws and simulated time, and checks the flags, pop-ups, stored prefs and paused work that
 * follow. DelayScene wires the objects, house() adds work that a delay can strike, and
 * HeavyRainParticle() makes one roll. A roll reads its draws in a fixed order: 0 to go ahead, then
 * 1 to 5 to strike, the kind, the length in seconds and, for a kitchen delay, the sub-kind. The
 * pref "delay" keeps the kind as a code and "rainTimer" the seconds; a later run resumes from
 * both.
 */
#include <gtest/gtest.h>

#include "engine/prefs.hpp"
#include "engine/time.hpp"
#include "game/rental/local_notification_manager.hpp"
#include "game/sales/portfolio_logic.hpp"
#include "game/ui/tut_rain.hpp"
#include "game_market_buy/market_scene.hpp"

namespace market_test {
namespace {

constexpr const char* kRainEnded = "Weather Delay: rain has stopped, exterior renovation will now resume!";

// The market with the delay button, the two delay pop-ups and the notification service.
struct DelayScene : MarketScene {
    explicit DelayScene(const std::string& name) : MarketScene(name) {
        std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "banner.json",
                                   g.dir / "assets" / "animators" / "banner.json");
        notes = w.createObject("Notes")->AddComponent<LocalNotificationManager>();
        eng::Object* button = w.createObject("DelayButton", canvas);
        gc->rainButtonObject = button->AddComponent<eng::Animator>();
        gc->rainButtonObject->controller = "banner";  // any controller with "Enter" and "Exit"
        gc->rainButtonObject->Rebind();
        gc->rainButtonTimerText = label(button, "Time");
        gc->rainPopup = popup = hidden(canvas, "DelayPopup");
        gc->rainPopupText = label(popup, "Text");
        gc->stopRainPopup = stopPopup = hidden(canvas, "StopDelayPopup");
        gc->stopRainPopupText = label(stopPopup, "Question");
        gc->RainStopPriceText = label(stopPopup, "Price");
        gc->noGemsPopups = noGems = hidden(canvas, "NoGems");
        gc->RainParticle = rain = hidden(root, "Rain");
        gc->weatherDelayButtonIcon = weatherIcon = hidden(button, "Weather");
        gc->materialDelayButtonIcon = materialIcon = hidden(button, "Material");
        // One delay per house: a house whose delayCount has reached 1 is passed over by later
        // rolls. Tests that need more raise this themselves or go through
        // CalculateDelayCountMax().
        gc->delayCountMax = 1;
        w.frame(1.0 / 30);
    }
    // One house in progress with kitchen work under way and paint still to do.
    HouseBaseValueHolder* house(const std::string& id = "hg3c1_100001") {
        // The kitchen is the only inside work running here, so an inside delay drawn for another
        // room still lands in the kitchen. With 500 s on its timer, the work outlasts the waits in
        // these tests.
        HouseBaseValueHolder* h = addHouse(id);
        h->startKitchenTimer = true;
        h->kitchenTimer = 500;
        h->paintTimer = 400;
        return h;
    }
    bool buttonUp() { return gc->rainButtonObject->GetBool("Enter") && !gc->rainButtonObject->GetBool("Exit"); }

    LocalNotificationManager* notes;
    eng::Object *popup, *stopPopup, *noGems, *rain, *weatherIcon, *materialIcon;
};

TEST(Delays, TheRulesFollowLevelAndProfit) {
    struct Case {
        int32_t level, range, price;
    };
    // From level 0 to 9 the listed ranges are 17 less the level, so 7 gives 10; 10 gives 8 and 11
    // upward 7. The price is 2 gems plus 2 a level: level 7 costs 16, level 20 costs 42. Levels
    // outside 0 to 20, such as -1 and 21, take the last values, 7 and 42.
    for (const Case& c : {Case{0, 17, 2}, Case{7, 10, 16}, Case{10, 8, 22}, Case{11, 7, 24}, Case{20, 7, 42},
                          Case{21, 7, 42}, Case{-1, 7, 42}}) {
        EXPECT_EQ(GameController::DelayChanceRange(c.level), c.range) << c.level;
        EXPECT_EQ(GameController::StopDelayPrice(c.level), c.price) << c.level;
    }
    struct Profit {
        int64_t profit;
        int32_t most;
    };
    // The limit steps up exactly at 1,000,000 and 3,000,000: 999,999 still allows one delay and
    // 2,999,999 two. A loss counts as no profit and leaves one.
    for (const Profit& p : {Profit{-5, 1}, Profit{999999, 1}, Profit{1000000, 2}, Profit{2999999, 2},
                            Profit{3000000, 3}, Profit{5000000, 4}})
        EXPECT_EQ(GameController::DelayCountMaxForProfit(p.profit), p.most) << p.profit;
}

TEST(Delays, TheRollPicksARunningInsideSpecOrFallsBackToRain) {
    struct Case {
        int e;
        bool kitchenRuns;
        int32_t code;  // with the sub-kind draw 0
    };
    // The third draw e picks the kind. 0 is rain even though the kitchen is running; 1 to 3 lead
    // to the kitchen while it runs and to rain when nothing inside does. Kitchen codes are 41 plus
    // the sub-kind draw, so draw 0 stores 41, and rain stores 1.
    for (const Case& c : {Case{1, true, 41}, Case{2, true, 41}, Case{3, true, 41}, Case{0, true, 1}, Case{1, false, 1},
                          Case{3, false, 1}}) {
        DelayScene s("delay-kind");
        HouseBaseValueHolder* h = s.house();
        if (!c.kitchenRuns) h->kitchenTimer = 1;  // a second or less left does not count
        s.g.random.script({0, 3, static_cast<double>(c.e), 90, 0});
        s.gc->HeavyRainParticle();
        EXPECT_EQ(eng::Prefs::GetInt("delay", 0), c.code) << c.e << c.kitchenRuns;
        EXPECT_EQ(s.gc->isRaining, c.code == 1);
        EXPECT_EQ(s.gc->isKitchenDelay, c.code == 41);
        EXPECT_EQ(h->WorkshopExteriorPause, c.code == 1);
        EXPECT_EQ(h->kitchenPause, c.code == 41);
        EXPECT_TRUE(h->rainyHouse);
        EXPECT_EQ(h->delayCount, 1);
        EXPECT_EQ(s.rain->activeSelf(), c.code == 1);
        EXPECT_EQ(s.weatherIcon->activeSelf(), c.code == 1);
        EXPECT_EQ(s.materialIcon->activeSelf(), c.code == 41);
    }
}

TEST(Delays, ARollThatMissesOrFindsTheHouseAtItsLimitStartsNothing) {
    struct Case {
        std::vector<double> draws;
        int32_t delayCount, level, countAfter;
    };
    // First draw 1: no roll. At level 11 a draw of 6 misses (1 to 5 strike). At its limit
    // the house is left alone.
    for (const Case& c : {Case{{1}, 0, 0, 0}, Case{{0, 6}, 0, 11, 0}, Case{{0, 0}, 0, 0, 0}, Case{{0, 3}, 1, 0, 1}}) {
        DelayScene s("delay-miss");
        HouseBaseValueHolder* h = s.house();
        // In the last case the draw of 3 would strike, but one delay is already counted and the
        // limit is 1, so the count stays at 1. A draw of 0 misses as well, although it lies below
        // the striking numbers.
        h->delayCount = c.delayCount;
        s.g.wallet->level = c.level;
        s.g.random.script(c.draws);
        s.gc->HeavyRainParticle();
        EXPECT_FALSE(s.gc->isStartRainingTimer);
        EXPECT_EQ(h->delayCount, c.countAfter);
        EXPECT_EQ(eng::Prefs::GetInt("delay", 0), 0);
    }
}

TEST(Delays, ARainShowsItsTimeCountsDownAndEndsByItself) {
    DelayScene s("delay-rain");
    auto* tut = s.w.createObject("RainTutorial")->AddComponent<TutRain>();
    HouseBaseValueHolder* h = s.house();
    s.g.wallet->level = 7;
    // Go ahead, strike, rain, 150 seconds: the length appears as 2:30 in the announcement and as
    // 150 in the stored timer. At level 7 stopping it costs 2 + 2 * 7 = 16 gems.
    s.g.random.script({0, 3, 0, 150});
    s.gc->HeavyRainParticle();
    const std::string announcement =
        "All exterior renovation will be delayed for <color=#F4584CFF>2:30</color> seconds due to the rain.";
    EXPECT_EQ(s.gc->rainPopupText->text, announcement);
    EXPECT_EQ(tut->bodyTextString, announcement);  // the tutorial's step reads it too
    EXPECT_EQ(s.gc->stopRainPopupText->text, "Stop the rain and resume exterior renovation now?");
    EXPECT_EQ(s.gc->RainStopPriceText->text, "16");
    EXPECT_EQ(eng::Prefs::GetFloat("rainTimer", -1), 150);
    EXPECT_TRUE(s.notes->HasNotification(kRainEnded));
    EXPECT_TRUE(s.buttonUp());
    s.g.runFor(1.1);
    EXPECT_TRUE(s.popup->activeSelf());  // work is under way, no window is open

    // The open house holds the countdown.
    s.openHouse->isOfferShowed = true;
    s.openHouseObject->SetActive(true);
    const float held = s.gc->rainTimer;
    s.g.runFor(5);
    EXPECT_EQ(s.gc->rainTimer, held);
    s.openHouseObject->SetActive(false);
    EXPECT_TRUE(h->WorkshopExteriorPause);  // the rain still holds the outside work
    EXPECT_FALSE(h->kitchenPause);

    // About 149 s remain, since 1.1 s ran before the hold and the held 5 s did not count, so 150 s
    // is enough for the rain to end without any call.
    s.g.runFor(150);
    EXPECT_FALSE(s.gc->isRaining);
    EXPECT_FALSE(s.gc->isStartRainingTimer);
    EXPECT_FALSE(h->WorkshopExteriorPause);
    EXPECT_FALSE(h->rainyHouse);
    EXPECT_FALSE(s.rain->activeSelf());
    EXPECT_FALSE(s.buttonUp());
    EXPECT_EQ(s.gc->rainButtonTimerText->text, "0:00");
    // The fallbacks -5 and 0 differ from the expected values, so a deleted key would fail here: an
    // ended delay writes 0 as its kind and -1 as its time.
    EXPECT_EQ(eng::Prefs::GetInt("delay", -5), 0);
    EXPECT_EQ(eng::Prefs::GetFloat("rainTimer", 0), -1);
}

TEST(Delays, GemsEndADelayWhenThePlayerHasEnough) {
    for (const int32_t gems : {1, 2}) {
        DelayScene s("delay-gems");
        HouseBaseValueHolder* h = s.house();
        // One gem is a gem short of the level 0 price, so nothing is spent and the rain, its
        // notification and the question all stay; two gems pay exactly and leave 0. The
        // notification must go with the rain, or it would announce an end that has already
        // happened.
        s.g.wallet->gems = gems;
        s.g.random.script({0, 3, 0, 120});
        s.gc->HeavyRainParticle();
        s.gc->RainButtonPressed();
        EXPECT_TRUE(s.stopPopup->activeSelf());
        s.gc->StopRainPurchase();
        const bool paid = gems >= 2;  // level 0 pays 2
        EXPECT_EQ(s.noGems->activeSelf(), !paid) << gems;
        EXPECT_EQ(s.g.wallet->gems, paid ? 0 : 1);
        EXPECT_EQ(s.gc->isRaining, !paid);
        EXPECT_EQ(h->WorkshopExteriorPause, !paid);
        EXPECT_EQ(s.stopPopup->activeSelf(), !paid);
        EXPECT_EQ(s.notes->HasNotification(kRainEnded), !paid);
        EXPECT_EQ(eng::Prefs::GetInt("delay", 0), paid ? 0 : 1);
    }
}

TEST(Delays, AnEndedDelayFadesTheDelayPointerAwayWhenBothPartsAreShown) {
    for (const bool arrowShown : {true, false}) {
        DelayScene s("delay-pointer");
        s.house();
        eng::Object* box = s.w.createObject("DelayBox", s.canvas);
        eng::Object* arrow = s.w.createObject("DelayArrow", s.canvas);
        // With the arrow hidden the pair is not faded at all, so the box is still active at the
        // end; with both parts shown the box survives 0.5 s and is gone by 1.1 s.
        arrow->SetActive(arrowShown);
        s.gc->instRainBox = box;
        s.gc->instRainArrow = arrow;
        s.g.wallet->gems = 2;
        s.g.random.script({0, 3, 0, 120});
        s.gc->HeavyRainParticle();
        s.gc->StopRainPurchase();
        s.g.runFor(0.5);
        EXPECT_TRUE(box->activeSelf()) << "fading";
        s.g.runFor(0.6);
        EXPECT_EQ(box->activeSelf(), !arrowShown) << arrowShown;
        EXPECT_FALSE(arrow->activeSelf());
    }
}

TEST(Delays, LeavingTheStruckHouseLiftsTheDelayAndComingBackRestoresIt) {
    DelayScene s("delay-move");
    HouseBaseValueHolder* first = s.house("hg3c1_100001");
    HouseBaseValueHolder* second = s.house("hg3c2_100002");
    s.g.runFor(8);  // past the start's check for a delay left by the last run
    // The second house was added last and is the current one, so the strike lands on it. Kind 3
    // finds the kitchen and sub-kind 1 gives code 42.
    s.g.random.script({0, 3, 3, 100, 1});
    s.gc->HeavyRainParticle();
    ASSERT_TRUE(s.gc->isKitchenDelay);
    ASSERT_TRUE(second->kitchenPause);

    s.gc->PreviousButton();
    // The delay belongs to the house, the flags on the controller to whatever house is shown:
    // moving away clears the flags but leaves the countdown running, so 100 s less 10 s away
    // leaves 90 on return.
    EXPECT_FALSE(s.gc->isKitchenDelay);
    EXPECT_FALSE(first->kitchenPause);
    EXPECT_FALSE(s.buttonUp());
    s.g.runFor(10);  // the countdown goes on meanwhile

    s.gc->NextButton();
    EXPECT_TRUE(s.gc->isKitchenDelay);
    EXPECT_TRUE(second->kitchenPause);
    EXPECT_TRUE(s.buttonUp());
    EXPECT_EQ(eng::Prefs::GetInt("delay", 0), 42);  // the same kind, no new draw
    EXPECT_NEAR(s.gc->rainTimer, 90, 0.5);
}

TEST(Delays, ADelayThatRunsOutWhileAnotherHouseIsShownReleasesTheStruckHouse) {
    DelayScene s("delay-away-end");
    HouseBaseValueHolder* first = s.house("hg3c1_100001");
    HouseBaseValueHolder* second = s.house("hg3c2_100002");
    first->delayCount = 1;  // no roll strikes it meanwhile
    s.g.runFor(8);
    s.g.random.script({0, 3, 3, 60, 0});
    s.gc->HeavyRainParticle();
    ASSERT_TRUE(second->kitchenPause);

    s.gc->PreviousButton();
    // The 61 s outlast the 60 s delay and also reach past the forty-second roll, which is why the
    // first house was put at its limit.
    s.g.runFor(61);
    EXPECT_FALSE(s.gc->isStartRainingTimer);
    EXPECT_FALSE(second->rainyHouse);
    EXPECT_FALSE(second->kitchenPause);  // its work goes on, not held for good
    EXPECT_FALSE(first->kitchenPause);

    const float left = second->kitchenTimer;
    s.gc->NextButton();
    EXPECT_FALSE(s.gc->isKitchenDelay);
    s.g.runFor(2);
    EXPECT_LT(second->kitchenTimer, left - 1);
}

TEST(Delays, TimeInTheBackgroundShortensTheDelayAndCanEndIt) {
    for (const double away : {30.0, 200.0}) {
        DelayScene s("delay-away");
        HouseBaseValueHolder* h = s.house();
        s.g.random.script({0, 3, 0, 100});
        s.gc->HeavyRainParticle();
        s.w.pause();
        // 30 s away leave 100 - 30 = 70. 200 s are more than the delay had, so the timer stops at
        // 0 and does not go negative; the rain and its pause are lifted on the return itself,
        // before any frame runs.
        s.w.resume(away);
        if (away < 100) {
            EXPECT_NEAR(s.gc->rainTimer, 70, 0.1);
            EXPECT_TRUE(s.gc->isRaining);
        } else {
            EXPECT_EQ(s.gc->rainTimer, 0);
            EXPECT_FALSE(s.gc->isRaining);
            EXPECT_FALSE(h->WorkshopExteriorPause);
            s.w.frame(1.0 / 30);  // the countdown ends on the next frame
            EXPECT_FALSE(s.gc->isStartRainingTimer);
            EXPECT_EQ(eng::Prefs::GetInt("delay", -5), 0);
        }
    }
}

TEST(Delays, TheSceneStartResumesAStoredDelaySetsTheLimitAndRollsEveryFortySeconds) {
    // The last run closed during a power surge in the kitchen of 180 s.
    int32_t code = 0;
    float stored = 0;
    {
        // The first scene lives only in this block; its code 43 and its 180 s are kept in locals
        // and written to the prefs again for the second scene, before the start's check reads them
        // about 7 s in.
        DelayScene last("delay-last-run");
        last.house();
        last.g.random.script({0, 3, 3, 180, 2});
        last.gc->HeavyRainParticle();
        code = eng::Prefs::GetInt("delay", 0);
        stored = eng::Prefs::GetFloat("rainTimer", -1);
    }
    ASSERT_EQ(code, 43);
    ASSERT_EQ(stored, 180);

    DelayScene s("delay-start");
    const double started = eng::Time::realtimeSinceStartup() - 1.0 / 30;  // the controller's start
    eng::Prefs::SetInt("delay", code);
    eng::Prefs::SetFloat("rainTimer", stored);
    HouseBaseValueHolder* h = s.house();
    h->rainyHouse = true;  // as the last run stored it
    s.gc->NextButton();    // restoring a house moves to it
    // Zero is a value the start would not set, so the later 1 proves that the controller worked
    // out the limit itself, somewhere between 7.5 and 10.5 s.
    s.gc->delayCountMax = 0;
    // Nothing at 6.5 s and a delay at 7.5 s pin the start's check to about 7 s.
    s.g.runFor(6.5);
    EXPECT_FALSE(s.gc->isKitchenDelay);
    s.g.runFor(1.0);
    ASSERT_TRUE(s.gc->isKitchenDelay);
    EXPECT_TRUE(h->kitchenPause);
    EXPECT_FALSE(h->WorkshopExteriorPause);
    EXPECT_EQ(eng::Prefs::GetInt("delay", 0), 43);  // the same kind, not drawn again
    EXPECT_EQ(s.gc->stopRainPopupText->text, "Finish electrical surges repair and resume kitchen renovation now?");
    // The stored time less the time since launch, counting down since.
    EXPECT_NEAR(s.gc->rainTimer, 180 - (started + 7) - 0.5, 0.2);
    EXPECT_EQ(s.gc->delayCountMax, 0);
    s.g.runFor(3.0);
    EXPECT_EQ(s.gc->delayCountMax, 1);  // no portfolio yet

    // Brings the time to 39 s after the start, short of the first roll; the next 1.5 s carry it
    // past 40 s. The draw is scripted only now, so that nothing earlier can use it up.
    s.g.runFor(39.0 - (eng::Time::realtimeSinceStartup() - started));
    EXPECT_FALSE(s.g.logged("startRain"));
    s.g.random.script({0});
    s.g.runFor(1.5);
    EXPECT_TRUE(s.g.logged("startRain"));
}

TEST(Delays, ABreezeNowAndThenBringsFallingLeavesButNotInADelay) {
    DelayScene s("delay-leaves");
    std::filesystem::copy_file(eng::defaultAssetsDir() / "animators" / "breeze.json",
                               s.g.dir / "assets" / "animators" / "breeze.json");
    eng::Object* leaves = s.hidden(s.root, "Leaves");
    s.gc->leavesParticles = leaves;
    auto* breeze = s.gc->object().AddComponent<eng::Animator>();
    breeze->controller = "breeze";
    breeze->Rebind();
    s.house();

    s.g.random.script({4});  // one gust in twenty brings leaves
    // A gust comes about every 10 s and draws once: 4 brings nothing, 5 brings leaves, which are
    // gone again 2 s later.
    s.g.runFor(10.1);
    EXPECT_FALSE(leaves->activeSelf());
    s.g.random.script({5});
    s.g.runFor(10);
    EXPECT_TRUE(s.gc->isFallingLeaves);
    EXPECT_TRUE(leaves->activeSelf());
    s.g.runFor(2);
    EXPECT_FALSE(s.gc->isFallingLeaves);
    EXPECT_FALSE(leaves->activeSelf());

    s.g.random.script({0, 3, 0, 150});
    s.gc->HeavyRainParticle();
    s.g.random.script({5});
    s.g.runFor(10);
    EXPECT_FALSE(leaves->activeSelf());  // the rain has them
}

TEST(Delays, TheLimitGrowsWithThePortfolioProfit) {
    // A house already delayed once takes a second delay only from 1,000,000 of profit on.
    for (const int32_t profit : {0, 999999, 1250000}) {
        DelayScene s("delay-profit");
        if (profit > 0) {
            // The portfolio screen, never shown yet: its component has not woken.
            eng::Object* screen = s.w.createObject("Portfolio");
            screen->SetActive(false);
            screen->AddComponent<PortfolioLogic>()->totalProfit = profit;
            s.gc->portfolioScreen = screen;
        }
        HouseBaseValueHolder* h = s.house();
        h->delayCount = 1;
        // With one delay already on the house, a strike needs a limit of 2: 1,250,000 gives that,
        // 999,999 does not.
        s.gc->CalculateDelayCountMax();
        s.g.random.script({0, 3, 0, 100});
        s.gc->HeavyRainParticle();
        EXPECT_EQ(s.gc->isRaining, profit >= 1000000) << profit;
        EXPECT_EQ(h->delayCount, profit >= 1000000 ? 2 : 1) << profit;
    }
}

TEST(Delays, TheChanceOfADelayFallsWithTheLevel) {
    struct Case {
        int32_t level, range;
    };
    for (const Case& c : {Case{0, 17}, Case{1, 16}, Case{6, 11}, Case{9, 8}, Case{10, 8}, Case{11, 7}, Case{20, 7},
                          Case{25, 7}}) {
        DelayScene s("delay-chance");
        HouseBaseValueHolder* h = s.house();
        s.g.wallet->level = c.level;
        s.gc->delayCountMax = 10;
        // 0 and 6 miss, whatever the level; 5 strikes.
        for (const double miss : {0.0, 6.0}) {
            s.g.random.script({0, miss});
            s.gc->HeavyRainParticle();
        }
        EXPECT_EQ(h->delayCount, 0) << c.level;
        s.g.random.script({0, 5, 0, 100});
        s.gc->HeavyRainParticle();
        EXPECT_TRUE(s.gc->isRaining) << c.level;
        // The strike draw is taken from [0, D).
        s.g.random.script({0, static_cast<double>(c.range - 1)});
        s.gc->HeavyRainParticle();
        EXPECT_FALSE(s.g.mentioned("outside the integer range")) << c.level;
        // The top draw allowed is one below the range: at level 0, 16 is accepted and 17 is
        // reported as outside [0, 17). The draw is made even while the rain from the strike above
        // is still on.
        s.g.random.script({0, static_cast<double>(c.range)});
        s.gc->HeavyRainParticle();
        EXPECT_TRUE(s.g.logged("Random: scripted draw " + std::to_string(c.range) +
                               " is outside the integer range [0, " + std::to_string(c.range) + ")"))
            << c.level;
    }
}

TEST(Delays, AStoredDelayCodeNotInTheTableIsLoggedAndResumesNothing) {
    DelayScene s("delay-bad-code");
    eng::Prefs::SetInt("delay", 7);
    eng::Prefs::SetFloat("rainTimer", 120);
    HouseBaseValueHolder* h = s.house();
    h->rainyHouse = true;
    // Eight seconds reach past the start's check for a stored delay, which is where code 7 is
    // looked up.
    s.g.runFor(8);
    EXPECT_TRUE(s.g.logged("Stored delay code 7 is unknown; no delay resumed"));
    EXPECT_FALSE(s.gc->isRaining || s.gc->isFlooringDelay || s.gc->isBathroomDelay || s.gc->isKitchenDelay);
    EXPECT_FALSE(s.gc->isStartRainingTimer);
    EXPECT_FALSE(h->WorkshopExteriorPause || h->flooringPause || h->bathroomPause || h->kitchenPause);
    EXPECT_FALSE(s.buttonUp());
    EXPECT_EQ(s.panel->activeHouses.size(), 1u);
    EXPECT_LT(h->kitchenTimer, 500);  // the work goes on

    // A later roll still strikes.
    s.g.random.script({0, 3, 0, 100});
    s.gc->HeavyRainParticle();
    EXPECT_TRUE(s.gc->isRaining);
    EXPECT_EQ(eng::Prefs::GetInt("delay", 0), 1);
}

}  // namespace
}  // namespace market_test
