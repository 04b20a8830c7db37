/*
 * Checks how the player moves between owned houses with arrows, finger swipes and direct jumps,
 * and what the screen does when a house is sold. Each test builds a MarketScene, adds houses, lets
 * movement settle, then calls the controller or queues pointer events and reads back the index,
 * canvases, arrows and slide pictures. A button changes the current house at once while the slide
 * plays out over later frames, so many checks depend on how much time was run before them. Sales
 * are followed further, through the fade and the slide to a neighbour, to the records left in the
 * player's stored data.
 */
#include <gtest/gtest.h>

#include "engine/format.hpp"
#include "market_scene.hpp"

namespace market_test {
namespace {

// One second outlasts a slide: the three-house test finds the house canvas back after one frame
// plus 0.85 s, about 0.88 s in all. Arrows are hidden while a slide runs, so let it end before
// checking them.
void settleSlide(MarketScene& s) { s.g.runFor(1.0); }

TEST(HouseNavigation, OneHouseShowsNoArrowAndIgnoresSwipes) {
    MarketScene s("nav-one");
    s.addHouse("hg3c2_100001");
    settleSlide(s);
    EXPECT_FALSE(s.arrow(s.next));
    EXPECT_FALSE(s.arrow(s.previous));
    EXPECT_EQ(s.currentID(), "hg3c2_100001");
    // Tries 300 units each way. The press and the release go into separate frames, so the gesture
    // spans two updates as a real one would.
    for (float dx : {-300.f, 300.f}) {
        s.w.input().queue({eng::PointerEvent::Down, 0, {500, 900}});
        s.w.frame(1.0 / 30);
        s.w.input().queue({eng::PointerEvent::Up, 0, {500 + dx, 900}});
        s.w.frame(1.0 / 30);
    }
    EXPECT_EQ(s.gc->index, 0);
    EXPECT_TRUE(s.houseCanvas->enabled());
    EXPECT_FALSE(s.slideCanvas->enabled());
}

TEST(HouseNavigation, NextAndPreviousSlideFromTheMiddleHouse) {
    MarketScene s("nav-three");
    s.addHouse("hg3c1_100001");
    s.addHouse("hg3c2_100002");
    s.addHouse("hg3c3_100003");
    settleSlide(s);
    // Adding a house makes it the current one, so after three additions the index is 2 and one
    // step back reaches the middle.
    EXPECT_EQ(s.gc->index, 2);
    s.gc->PreviousButton();
    settleSlide(s);
    ASSERT_EQ(s.currentID(), "hg3c2_100002");
    EXPECT_TRUE(s.arrow(s.next));
    EXPECT_TRUE(s.arrow(s.previous));

    s.gc->NextButton();
    // No frame has run yet: the button itself switches the current house, fills the slide pictures
    // and swaps the canvases. Slot 0 holds the house being left and slot 1 the one arriving from
    // the next side; slot 2 is used when moving back.
    EXPECT_EQ(s.currentID(), "hg3c3_100003");
    EXPECT_EQ(s.slidePicture(0), "hg3c2");  // left behind
    EXPECT_EQ(s.slidePicture(1), "hg3c3");
    EXPECT_FALSE(s.houseCanvas->enabled());
    EXPECT_TRUE(s.slideCanvas->enabled());
    EXPECT_FALSE(s.signs->activeSelf());
    EXPECT_FALSE(s.arrow(s.next));
    EXPECT_FALSE(s.arrow(s.previous));
    s.w.frame(1.0 / 30);
    // The state is called SwipeRight for a move to the next house, although a finger makes the
    // same move with a left swipe.
    EXPECT_EQ(s.swiper->currentState(), "SwipeRight");
    // Only the shown house's picture is drawn.
    EXPECT_FALSE(s.w.find("/Gameplay/HouseCanvas/HouseBase")->GetComponent<eng::Image>()->enabled());
    s.g.runFor(0.85);
    EXPECT_TRUE(s.houseCanvas->enabled());
    EXPECT_FALSE(s.slideCanvas->enabled());
    EXPECT_TRUE(s.signs->activeSelf());
    EXPECT_FALSE(s.arrow(s.next));
    EXPECT_TRUE(s.arrow(s.previous));

    // Two presses with no frame between them both count, taking the index from 2 to 0. The
    // pictures then describe the second step alone: hg3c2 is left and hg3c1 arrives in slot 2.
    s.gc->PreviousButton();
    s.gc->PreviousButton();
    EXPECT_EQ(s.currentID(), "hg3c1_100001");
    EXPECT_EQ(s.slidePicture(0), "hg3c2");
    EXPECT_EQ(s.slidePicture(2), "hg3c1");
    s.w.frame(1.0 / 30);
    EXPECT_EQ(s.swiper->currentState(), "SwipeLeft");
    settleSlide(s);
    EXPECT_FALSE(s.arrow(s.previous));
    EXPECT_TRUE(s.arrow(s.next));
}

TEST(HouseNavigation, SwipesCountByDirectionWithoutAMinimumLength) {
    struct Case {
        eng::Vec2 moved;  // screen units, y down
        int indexAfter;   // starting from the middle of three
        const char* logged;
    };
    // The angle decides, not the distance: 3 units are enough. An exact diagonal such as (-70.7,
    // -70.7) still counts as sideways, while (-50, -100), about 63 degrees from the horizontal,
    // counts as up and leaves the index at 1.
    const Case cases[] = {
        {{-3, 0}, 2, "left swipe"},
        {{-70.7f, -70.7f}, 2, "left swipe"},  // up and to the left at 45 degrees
        {{200, 10}, 0, "right swipe"},
        {{0, -200}, 1, "up swipe"},
        {{10, 200}, 1, "down swipe"},
        {{-50, -100}, 1, "up swipe"},  // too steep to count as sideways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        MarketScene s("nav-swipe");
        s.addHouse("hg3c1_100001");
        s.addHouse("hg3c2_100002");
        s.addHouse("hg3c3_100003");
        s.gc->PreviousButton();
        settleSlide(s);
        // The log is shared by the whole process, so it is emptied here to make sure the expected
        // words come from this swipe and not from an earlier case.
        eng::Log::clear();
        const eng::Vec2 start{540, 900};
        s.w.input().queue({eng::PointerEvent::Down, 0, start});
        s.w.frame(1.0 / 30);
        s.w.input().queue({eng::PointerEvent::Up, 0, start + c.moved});
        s.w.frame(1.0 / 30);
        EXPECT_EQ(s.gc->index, c.indexAfter);
        EXPECT_TRUE(eng::Log::contains(c.logged));
    }
}

TEST(HouseNavigation, ASwipeWaitsWhileAWindowIsOpen) {
    MarketScene s("nav-window");
    s.addHouse("hg3c1_100001");
    s.addHouse("hg3c2_100002");
    // The window has to be in the controller's list as well as active. The 360 unit swipe to the
    // right below would otherwise move from index 1 to 0.
    s.gc->windows.push_back(s.openHouseObject);
    s.openHouseObject->SetActive(true);
    settleSlide(s);
    s.w.input().queue({eng::PointerEvent::Down, 0, {540, 900}});
    s.w.frame(1.0 / 30);
    s.w.input().queue({eng::PointerEvent::Up, 0, {900, 900}});
    s.w.frame(1.0 / 30);
    EXPECT_EQ(s.gc->index, 1);
}

TEST(HouseNavigation, JumpingToAHouseShowsItAtOnce) {
    MarketScene s("nav-jump");
    s.addHouse("hg3c1_100001");
    s.addHouse("hg3c2_100002");
    s.addHouse("hg3c3_100003");
    settleSlide(s);
    // Unlike the arrow buttons, a jump leaves the house canvas on and plays no slide, yet it still
    // fills the slot for its direction: slot 2 towards a lower index, slot 1 towards a higher one.
    s.gc->MoveToHouse("hg3c1_100001");
    EXPECT_EQ(s.gc->index, 0);
    EXPECT_EQ(s.currentID(), "hg3c1_100001");
    EXPECT_EQ(s.slidePicture(2), "hg3c1");  // moving back
    EXPECT_TRUE(s.houseCanvas->enabled());
    EXPECT_FALSE(s.slideCanvas->enabled());
    EXPECT_FALSE(s.arrow(s.previous));
    EXPECT_TRUE(s.arrow(s.next));

    s.gc->MoveToHouse("hg3c3_100003");
    EXPECT_EQ(s.slidePicture(1), "hg3c3");
    EXPECT_FALSE(s.arrow(s.next));
    EXPECT_TRUE(s.arrow(s.previous));

    // An unknown ID is logged as an error with index -1, and the controller falls back to the
    // first house instead of staying at index 2.
    s.gc->MoveToHouse("no-such-house");
    EXPECT_EQ(s.gc->index, 0);
    EXPECT_TRUE(eng::Log::contains("Index of this house -1", eng::LogLevel::Error));
}

struct SaleCase {
    const char* name;
    int sold;                            // position of the sold house, which is current
    std::vector<std::string> remaining;  // afterwards, in order
    int indexAfter;
    bool previousAfter, nextAfter;
};

TEST(HouseRemoval, SellingTheFirstOrLastOfThreeSlidesToItsNeighbour) {
    const std::vector<std::string> ids{"hg3c1_100001", "hg3c2_100002", "hg3c3_100003"};
    const SaleCase cases[] = {
        {"first", 0, {ids[1], ids[2]}, 0, false, true},
        {"last", 2, {ids[0], ids[1]}, 1, true, false},
    };
    for (const SaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        MarketScene s(std::string("sale-") + c.name);
        for (const auto& id : ids) s.addHouse(id);
        // The last house added is already current, so a jump is needed just for the first.
        if (c.sold == 0) s.gc->MoveToHouse(ids[0]);
        settleSlide(s);
        ASSERT_EQ(s.currentID(), ids[static_cast<size_t>(c.sold)]);
        // The storage key joins the house ID, the letter i and the house's index, for example
        // hg3c1_100001i0.
        const std::string soldKey = ids[static_cast<size_t>(c.sold)] + "i" + std::to_string(c.sold);
        ASSERT_EQ(s.g.data().count(soldKey), 1u);

        s.gc->RemoveHouse(ids[static_cast<size_t>(c.sold)], 150000);
        EXPECT_EQ(s.panel->houseValueText->text, "150,000");
        EXPECT_EQ(s.panel->houseValueText->color, eng::Color::rgb255(91, 182, 55));
        EXPECT_EQ(s.panel->houseValueTextText->text, "SOLD");
        EXPECT_EQ(s.panel->houseSpentText->text, "80,000");
        EXPECT_TRUE(s.soldSign->activeSelf());
        EXPECT_TRUE(s.gray->enabled());
        EXPECT_TRUE(s.gc->startGrayScale);
        s.g.runFor(0.5);
        EXPECT_LT(s.gray->rampOffset, 1.0f);  // fading
        EXPECT_EQ(s.houseIDs().size(), 3u);   // still shown as sold

        // About 1.05 s after the sale the fade is over and the neighbour is current. The sold sign
        // and the gray effect must be off by now, or they would cover a house that is still owned.
        s.g.runFor(0.55);  // the slide to the neighbour has started
        EXPECT_TRUE(s.slideCanvas->enabled());
        EXPECT_EQ(s.currentID(), c.remaining[static_cast<size_t>(c.indexAfter)]);
        EXPECT_FALSE(s.soldSign->activeSelf());
        EXPECT_FALSE(s.gray->enabled());
        s.g.runFor(1.5);
        EXPECT_EQ(s.houseIDs(), c.remaining);
        EXPECT_EQ(s.gc->index, c.indexAfter);
        EXPECT_EQ(s.arrow(s.previous), c.previousAfter);
        EXPECT_EQ(s.arrow(s.next), c.nextAfter);
        EXPECT_EQ(s.w.find("/Gameplay/HouseCanvas")->childCount(), 2u);  // the sold object is gone
        auto data = s.g.data();
        EXPECT_EQ(data.count(soldKey), 0u);
        // The lasthouse record is written when no house remains, so selling one of three must not
        // leave it.
        EXPECT_EQ(data.count("lasthouse"), 0u);
    }
}

TEST(HouseRemoval, TheOnlyHouseStaysOnScreenAsSoldAndIsPinnedAsTheLastHouse) {
    MarketScene s("sale-only");
    HouseBaseValueHolder* h = s.addHouse("hr5c2_100001", 100000, 95000);
    h->isGoodCondition = true;  // repaired since it was bought
    settleSlide(s);
    s.gc->RemoveHouse("hr5c2_100001", 180000);
    // With no neighbour to slide to, the ID leaves the list at once, but the object stays on
    // screen, which is why h can still be read three seconds later.
    EXPECT_TRUE(s.houseIDs().empty());
    EXPECT_EQ(s.panel->TimerText->text, "00:00");
    EXPECT_TRUE(eng::Log::contains("houseIDToPin: hg5c2_100001"));
    s.g.runFor(3);
    EXPECT_EQ(s.panel->TimerText->text, "00:00");
    EXPECT_TRUE(s.soldSign->activeSelf());
    EXPECT_TRUE(h->isSold);
    EXPECT_EQ(s.panel->houseValueTextText->text, "SOLD");
    auto data = s.g.data();
    EXPECT_EQ(data.count("hr5c2_100001i0"), 0u);
    ASSERT_EQ(data.count("lasthouse"), 1u);
    const auto last = eng::Json::parse(data["lasthouse"]);
    // The pinned ID differs from the bought one in its second letter, hr becoming hg, because the
    // house was in good condition when it was sold.
    EXPECT_EQ(last["houseID"], "hg5c2_100001");
    EXPECT_EQ(last["spentValue"], 95000);
    EXPECT_EQ(last["soldValue"], 180000);
}

}  // namespace
}  // namespace market_test
