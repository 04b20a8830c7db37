/*
 * Checks the screen helpers that depend on the device's size and the pinch that zooms a canvas.
 * ScreenMetrics supplies pixels and density, ScreenResolutionDetecter turns them into a diagonal,
 * and a tall result flags the GameController and moves an object by a rule picked from a name.
 * PinchZoomTest queues two-finger events and watches the canvas scale and the controller's swipe
 * lock. Each test has its own world, but the log is shared between them, so tests read it from a
 * mark or clear it.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "game/market/game_controller.hpp"
#include "game/ui/pinch_zoom.hpp"
#include "game/ui/screen_metrics.hpp"
#include "game/ui/screen_resolution_detecter.hpp"
#include "ui_world.hpp"

using namespace eng;
using namespace game;

namespace {

TEST(ScreenResolutionDetecter, TallScreensAreTheOneSizeOrTheNarrowDiagonalBand) {
    struct Case {
        int w, h;
        float inches;
        bool tall;
    };
    // The band takes in 5.8 and leaves out 5.79 and 6.0. The pixel rule depends on order: 2436 x
    // 1125 is tall even at 6.5 inches, whereas 1125 x 2436 has to fit the band and fails at 6.1.
    const Case cases[] = {
        {2436, 1125, 6.5f, true},  // the exact pixel size, whatever the diagonal
        {1125, 2436, 5.8f, true},
        {1080, 1920, 5.9f, true},
        {1080, 1920, 6.1f, false},
        {1080, 1920, 6.0f, false},
        {1080, 1920, 5.79f, false},
        {1125, 2436, 6.1f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenResolutionDetecter::IsTallScreen(c.w, c.h, c.inches), c.tall) << c.w << "x" << c.h << " " << c.inches;
}

TEST(ScreenResolutionDetecter, DiagonalComesFromPixelsAndDensity) {
    uitest::UiWorld u;
    // 300 and 400 pixels at 100 per inch are 3 and 4 inches, so the diagonal is sqrt(9 + 16) = 5.
    u.world.setService(std::make_unique<ScreenMetrics>(ScreenMetrics{300, 400, 100}));
    // A mark in the shared log, so that only the lines of the call below are read.
    size_t from = Log::count();
    EXPECT_FLOAT_EQ(ScreenResolutionDetecter::DeviceDiagonalSizeInInches(), 5.0f);
    auto lines = Log::lines(from);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "ScreenWidth: 300");
    EXPECT_EQ(lines[1].text, "ScreenHeight: 400");
    EXPECT_EQ(lines[2].text, "Getting device inches: 5");

    // A platform that cannot tell its density gives no size instead of a division by zero.
    u.world.setService(std::make_unique<ScreenMetrics>(ScreenMetrics{1080, 1920, 0}));
    // 0 lies outside the tall band, so a device of unknown density is not taken for a tall one by
    // its diagonal.
    EXPECT_EQ(ScreenResolutionDetecter::DeviceDiagonalSizeInInches(), 0.0f);
}

TEST(ScreenResolutionDetecter, NudgesFollowTheObjectsName) {
    struct Case {
        const char* name;
        Vec3 expected;
    };
    // Neither coordinate starts at 0, so a rule that touches the wrong axis shows up in the
    // comparison.
    const Vec3 start{10, 20, 0};
    const Case cases[] = {
        {"HomeInfoPanel", {10, 5.96f, 0}},
        {"OpenHouseShadow", {100, 20, 0}},
        {"arrowHolderWorkShop", {10, 90, 0}},
        {"arrowHolderOpenHouse", {35, 90, 0}},
        {"instructionsBlockerws2", {10, -120, 0}},
        {"instructionsBlockeroh1", {10, 1050, 0}},
        {"LeaderboardShadow", {400, 20, 0}},
        {"HomeInfo+LeaderboardShadow", {400, 5.96f, 0}},  // both rules apply
        {"Unrelated", start},
    };
    uitest::UiWorld u;
    for (const Case& c : cases) {
        Object* target = u.world.createObject(std::string("Target of ") + c.name);
        target->setPosition(start);
        // The name picks the rule and the move is applied to a separate object, as with the holder
        // and its HouseImage in the next test.
        ScreenResolutionDetecter::ApplyLayoutNudges(c.name, *target);
        Vec3 p = target->position();
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
    }
}

TEST(ScreenResolutionDetecter, OnATallPhoneItFlagsTheSceneAndMovesItsRectangle) {
    struct Case {
        float dpi;
        bool tall;
    };
    // 1125 x 2436 pixels: 5.84 inches at 459 dpi, 6.12 at 438.
    for (const Case c : {Case{459, true}, Case{438, false}}) {
        uitest::UiWorld u;
        u.world.setService(std::make_unique<ScreenMetrics>(ScreenMetrics{1125, 2436, c.dpi}));
        auto* gc = u.world.createObject("GameController")->AddComponent<GameController>();
        Object* image = u.world.createObject("Image");
        Object* holder = u.world.createObject("LeaderboardShadow");
        // Inactive while the reference is set, so the detector finds HouseImage in place when it
        // wakes.
        holder->SetActive(false);
        holder->AddComponent<ScreenResolutionDetecter>()->HouseImage = Ref<Object>(image);
        holder->SetActive(true);
        u.frames(1);
        EXPECT_EQ(gc->isiPhoneX, c.tall) << c.dpi;
        // The rule for this name sets x instead of adding to it: 0 becomes 400 here, and 10 became
        // 400 in the test above.
        EXPECT_FLOAT_EQ(image->position().x, c.tall ? 400 : 0) << c.dpi;
        EXPECT_EQ(Log::contains("iPhone X detected"), c.tall);
        // The first pass logs the detection and the second expects none, so the line must not
        // carry over.
        Log::clear();
    }
}

struct PinchZoomTest : ::testing::Test {
    uitest::UiWorld u;
    GameController* gc = nullptr;
    Canvas* canvas = nullptr;
    PinchZoom* zoom = nullptr;
    void SetUp() override {
        gc = u.world.createObject("GameController")->AddComponent<GameController>();
        Object* c = u.world.createObject("Canvas");
        canvas = c->AddComponent<Canvas>();
        // Set before the frame below, in which PinchZoom takes this scale as its default. With a
        // range of 0.3 the zoom can then reach 1.5.
        canvas->scaleFactor = 1.2f;
        zoom = c->AddComponent<PinchZoom>();
        zoom->canvas = Ref<Canvas>(canvas);
        zoom->zoomInPercentage = 0.3f;
        u.frames(1);
    }
    // Both fingers go down in one frame, and that frame is run before any move, so the first move
    // has a distance to be compared with.
    void press(Vec2 a, Vec2 b) {
        u.world.input().queue({PointerEvent::Down, 0, a});
        u.world.input().queue({PointerEvent::Down, 1, b});
        u.frames(1);
    }
    void move(Vec2 a, Vec2 b) {
        u.world.input().queue({PointerEvent::Move, 0, a});
        u.world.input().queue({PointerEvent::Move, 1, b});
        u.frames(1);
    }
    void release() {
        u.world.input().queue({PointerEvent::Up, 0, {}});
        u.world.input().queue({PointerEvent::Up, 1, {}});
        u.frames(1);
    }
};

TEST_F(PinchZoomTest, SpreadingZoomsInWithinItsRangeAndLocksTheSwipeForASecondAfter) {
    EXPECT_FLOAT_EQ(zoom->defaultScaleFactor, 1.2f);
    press({400, 900}, {600, 900});
    move({350, 900}, {650, 900});  // 100 units wider
    // The fingers go from 200 to 300 units apart and the scale rises by 0.1, which is 0.001 per
    // unit.
    EXPECT_NEAR(canvas->scaleFactor, 1.3f, 1e-4);
    EXPECT_TRUE(gc->swipeLock);
    // From 300 to 1080 apart would add 0.78 and give 2.08 without the cap.
    move({0, 900}, {1080, 900});
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 1.5f);  // capped at the default plus the zoom range
    // From 1080 down to 20 apart would take off 1.06 and give 0.44 without the lower limit.
    move({530, 900}, {550, 900});
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 1.2f);  // never below the default

    release();
    // Still locked after 0.8 s and free after 1.2 s, which brackets the one second without
    // depending on the exact frame.
    u.advance(0.8);
    EXPECT_TRUE(gc->swipeLock);
    u.advance(0.4);
    EXPECT_FALSE(gc->swipeLock);
}

}  // namespace
