/*
 * Feeds hand-made SDL mouse and touch events to the translator and checks the pointer events that
 * come out, then checks the letterbox mapping on its own. The two builders below fill in the
 * events; the first two tests hand them in order to one translator, whose memory of what is
 * pressed decides whether the next event counts. Window points times the pixel ratio give drawable
 * pixels, and the letterbox turns those into layout units.
 */
#include <gtest/gtest.h>

#include "platform/sdl/input_translator.hpp"

using namespace plat::sdl;
using PE = eng::PointerEvent;

namespace {

// SDL_Event is a union, so the coordinates go in through the member that fits the type: motion for
// a move, button for a press or release.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

// SDL gives touch positions as fractions of the window, so 0.5 is the middle at any pixel ratio.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A 1000x1000 drawable in a 500x500-point window (HiDPI): the page is 562.5 px wide, centred.
const Letterbox kBox = Letterbox::fit(1000, 1000);

TEST(InputTranslator, MouseBecomesFingerZeroInLayoutUnitsThroughTheLetterbox) {
    InputTranslator t;
    EXPECT_FALSE(t.translate(mouse(SDL_MOUSEMOTION, 250, 250), kBox, 2)) << "hovering is no touch";
    auto down = t.translate(mouse(SDL_MOUSEBUTTONDOWN, 250, 250), kBox, 2);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, PE::Down);
    EXPECT_EQ(down->fingerId, 0);
    // 250 points are 500 px at ratio 2; less the 218.75 px bar and divided by the scale 0.5208, x
    // is 540, and y is 500 / 0.5208 = 960.
    EXPECT_NEAR(down->position.x, 540, 0.5);
    EXPECT_NEAR(down->position.y, 960, 0.5);
    auto move = t.translate(mouse(SDL_MOUSEMOTION, 110, 0), kBox, 2);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->kind, PE::Move);
    EXPECT_NEAR(move->position.x, (220 - 218.75) / (1000 / 1920.0), 0.5);  // just inside the page's left edge
    EXPECT_NEAR(move->position.y, 0, 0.5);
    auto up = t.translate(mouse(SDL_MOUSEBUTTONUP, 110, 0), kBox, 2);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, PE::Up);
    EXPECT_FALSE(t.translate(mouse(SDL_MOUSEBUTTONUP, 110, 0), kBox, 2)) << "a release without a press";
    EXPECT_FALSE(t.translate(mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID), kBox, 2)) << "touch echoes are skipped";
}

TEST(InputTranslator, FingersKeepTheLowestFreeIdUntilTheyLift) {
    InputTranslator t;
    auto a = t.translate(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), kBox, 2);
    auto b = t.translate(finger(SDL_FINGERDOWN, 91, 0.6f, 0.5f), kBox, 2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->fingerId, 0);
    EXPECT_EQ(b->fingerId, 1);
    EXPECT_NEAR(a->position.x, 540, 0.5);
    auto bm = t.translate(finger(SDL_FINGERMOTION, 91, 0.7f, 0.5f), kBox, 2);
    ASSERT_TRUE(bm);
    EXPECT_EQ(bm->fingerId, 1);
    EXPECT_EQ(bm->kind, PE::Move);
    EXPECT_EQ(t.pointersDown(), 2);
    auto au = t.translate(finger(SDL_FINGERUP, 77, 0.5f, 0.5f), kBox, 2);
    ASSERT_TRUE(au);
    EXPECT_EQ(au->fingerId, 0);
    auto c = t.translate(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), kBox, 2);
    EXPECT_EQ(c->fingerId, 0) << "the freed id is reused";
    EXPECT_FALSE(t.translate(finger(SDL_FINGERMOTION, 1234, 0.5f, 0.5f), kBox, 2)) << "unknown finger";

    auto released = t.releaseAll();
    // Fingers 91 and 5 are still down; the unknown finger's motion added no entry.
    ASSERT_EQ(released.size(), 2u);
    for (auto& r : released) EXPECT_EQ(r.kind, PE::Up);
    EXPECT_EQ(t.pointersDown(), 0);
}

TEST(Letterbox, FitsThePageAndMapsBothWays) {
    struct Case {
        int w, h;
        float scale, ox, oy;
    };
    // 540x1920 takes scale 0.5 from the width; the page is then 960 px high, and half of the 960
    // px left over is the top offset of 480.
    const Case cases[] = {{1080, 1920, 1, 0, 0}, {540, 1920, 0.5f, 0, 480}, {2160, 1920, 1, 540, 0}};
    for (const auto& c : cases) {
        Letterbox b = Letterbox::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(b.scale, c.scale);
        EXPECT_FLOAT_EQ(b.offsetX, c.ox);
        EXPECT_FLOAT_EQ(b.offsetY, c.oy);
        eng::Vec2 back = b.toLayout(b.toPixels({100, 200}).x, b.toPixels({100, 200}).y);
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 200, 1e-3);
    }
}

}  // namespace
