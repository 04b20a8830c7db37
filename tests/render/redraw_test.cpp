// A frame drawn over the one before, where only what changed is drawn again, has exactly the
// pixels of the same frame drawn whole; a frame where nothing changed draws nothing.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/ui/effects.hpp"
#include "house_screen.hpp"
#include "scene_kit.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Two pictures of the kinds the screens use: an opaque one and one with see-through corners.
fs::path testPictures() {
    // A function-local static, so the pictures are written once, on the first call, and later
    // calls return the same folder.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("fs_redraw_pics_" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (bool cutout : {false, true}) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x) {
                    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                    // With x up to 63 and y up to 47 the values stay between 0 and 252, so none
                    // wraps in a byte.
                    p[0] = Uint8(x * 4), p[1] = Uint8(y * 5), p[2] = Uint8(200 - x * 2);
                    const bool corner = (x < 12 || x > 51) && (y < 10 || y > 37);
                    // The cut corners, 12 by 10 pixels each, are a chequer of alpha 0 and 120, so
                    // both clear and half-clear pixels get blended; elsewhere alpha is 255.
                    p[3] = cutout && corner ? Uint8((x + y) % 2 ? 0 : 120) : 255;
                }
            IMG_SavePNG(s, (d / (cutout ? "cutout.png" : "solid.png")).string().c_str());
            SDL_FreeSurface(s);
        }
        return d;
    }();
    return dir;
}

plat::sdl::UiRenderer::Options withTestPictures() {
    plat::sdl::UiRenderer::Options o;
    o.pictureDirs = {testPictures()};
    return o;
}

// The first pixel where two frames differ.
::testing::AssertionResult samePixels(const plat::sdl::OffscreenTarget& a, const plat::sdl::OffscreenTarget& b) {
    const SDL_Surface* x = a.surface();
    const SDL_Surface* y = b.surface();
    // Takes the size from the first frame for both, so the two targets must be equally large, as
    // the two in a Pair are.
    for (int row = 0; row < x->h; ++row) {
        // pitch is in bytes and the pointer steps in 4-byte pixels, hence the division.
        const auto* p = static_cast<const Uint32*>(x->pixels) + row * x->pitch / 4;
        const auto* q = static_cast<const Uint32*>(y->pixels) + row * y->pitch / 4;
        // Whole rows are compared first, without any padding at their end; a row that differs is
        // then searched for its first column.
        if (std::memcmp(p, q, static_cast<size_t>(x->w) * 4) == 0) continue;
        for (int col = 0; col < x->w; ++col)
            if (p[col] != q[col])
                return ::testing::AssertionFailure() << "pixel " << col << "," << row << ": " << std::hex << p[col] << " drawn over the last frame, "
                                                     << q[col] << " drawn whole";
    }
    return ::testing::AssertionSuccess();
}

// One world drawn by two renderers: `kept` over its last frame, `whole` from scratch.
struct Pair {
    plat::sdl::OffscreenRenderer kept, whole;
    Pair(int w, int h, plat::sdl::UiRenderer::Options o = {}) : kept(w, h, o), whole(w, h, o) {}
    ::testing::AssertionResult render(World& world) {
        kept.render(world);
        // Makes the second renderer forget its last frame. Without this both would redraw parts,
        // and a change missed by both would go unnoticed.
        whole.ui().invalidate();
        whole.render(world);
        return samePixels(kept.target(), whole.target());
    }
    long long redrawn() { return kept.ui().lastFrame().redrawnPixels; }
};

// Builds one scene with pictures, fills, text, a mask and particles, changes one thing at a time,
// and after each change compares the partly redrawn frame with the whole one at two sizes. The
// kept renderer carries its pixels from step to step, so a spot left stale by one step can still
// show up in a later one.
TEST(Redraw, EveryKindOfChangeMatchesTheFrameDrawnWhole) {
    Log::setEcho(false);
    World world;
    Object* houseLayer = kit::canvas(world, "HouseCanvas", 0, true);
    kit::colourBox(world, houseLayer, {0, 0, 1080, 1920}, Color::rgb255(120, 190, 240), "Sky");
    Image* house = kit::colourBox(world, houseLayer, {40, 300, 1000, 750}, Color{1, 1, 1, 1}, "House");
    house->sprite = Picture("solid");
    Object* cam = world.createObject("Main Camera");
    auto* gray = cam->AddComponent<GrayscaleEffect>();
    // Off at first, so that turning it on is a step of its own; it greys the house canvas, which
    // is made as a camera layer.
    gray->setEnabled(false);

    Object* ui = kit::canvas(world, "Canvas", 1);
    Image* bar = kit::colourBox(world, ui, {30, 1300, 1020, 250}, Color::rgb255(255, 255, 255, 200), "Bar");
    Image* cutout = kit::colourBox(world, ui, {60, 1320, 300, 210}, Color{1, 1, 1, 1}, "Cutout");
    cutout->sprite = Picture("cutout");
    Image* frame = kit::colourBox(world, ui, {400, 1320, 300, 100}, Color{1, 0.8f, 0.6f, 1}, "Frame");
    frame->sprite = Picture("cutout");
    frame->type = ImageType::Sliced;
    frame->sliceBorder = 14;
    Image* gauge = kit::colourBox(world, ui, {400, 1450, 600, 60}, Color{1, 1, 1, 1}, "Gauge");
    gauge->sprite = Picture("solid");
    gauge->type = ImageType::Filled;
    gauge->fillAmount = 0.3f;
    Image* clock = kit::colourBox(world, ui, {760, 1320, 90, 90}, Color::rgb255(250, 120, 40), "Clock");
    clock->type = ImageType::Filled;
    clock->fillMethod = FillMethod::Radial360;
    clock->fillAmount = 0.6f;
    auto* label = kit::box(world, ui, {40, 60, 1000, 120}, "Label")->AddComponent<Text>();
    label->fontSize = 60;
    label->color = Color::rgb255(20, 20, 40);
    label->text = "Offers in <color=#F4584CFF>9:57</color>";
    Object* list = kit::box(world, ui, {100, 1600, 500, 200}, "List");
    list->AddComponent<RectMask>();
    // The row sticks out 80 units to the left of the list and 40 below it, so the mask has
    // something to cut.
    Image* row = kit::colourBox(world, list, {-80, 40, 400, 200}, Color{1, 1, 1, 1}, "Row");
    row->sprite = Picture("cutout");
    auto* rain = kit::box(world, ui, {0, 0, 1080, 1920}, "Rain")->AddComponent<ParticleEffect>();
    // No rain until its step: falling drops would change the picture and spoil the check that a
    // still scene redraws nothing.
    rain->emissionRate = 0;

    // The page's own size, and a window that letterboxes it at a scale that puts pictures
    // on fractions of pixels.
    struct Sized {
        int w, h;
        Pair p;
    };
    // 1000x900 gives scale 0.46875 and a left bar of 246.875 px, so the house's left edge at 40
    // lands on 265.625.
    Sized sizes[] = {{1080, 1920, Pair(1080, 1920, withTestPictures())}, {1000, 900, Pair(1000, 900, withTestPictures())}};
    world.frame(1.0 / 30);
    for (Sized& s : sizes) {
        ASSERT_TRUE(s.p.render(world));
        EXPECT_EQ(s.p.redrawn(), s.w * s.h) << "the first frame is drawn whole";
    }
    world.frame(1.0 / 30);
    for (Sized& s : sizes) {
        ASSERT_TRUE(s.p.render(world));
        EXPECT_EQ(s.p.redrawn(), 0) << "nothing changed, nothing drawn";
    }

    struct Step {
        const char* what;
        std::function<void()> change;
        bool small;  // stays inside a few per cent of the screen
    };
    // The order matters: the bar must be hidden before it is shown again, the ramp moves while the
    // effect is on, and the rain steps follow one another.
    const Step steps[] = {
        {"a label's text", [&] { label->text = "Offers in <color=#F4584CFF>9:56</color>"; }, true},
        {"a gauge's fill", [&] { gauge->fillAmount = 0.55f; }, true},
        {"a radial fill", [&] { clock->fillAmount = 0.35f; }, true},
        {"a scaled picture moved by part of a pixel", [&] { house->object().localPosition.x += 37.3f; }, false},
        {"an opaque picture faded", [&] { house->color.a = 0.6f; }, false},
        {"a translucent bar hidden", [&] { bar->object().SetActive(false); }, false},
        {"and shown again", [&] { bar->object().SetActive(true); }, false},
        {"siblings in another order", [&] { bar->object().SetAsLastSibling(); }, false},
        {"a sliced picture resized", [&] { frame->object().rect.size.x = 260; }, true},
        {"a masked row scrolled", [&] { row->object().localPosition.x += 55; }, true},
        {"the grayscale effect on", [&] { gray->setEnabled(true); }, false},
        {"its ramp moving", [&] { gray->rampOffset = 0.4f; }, false},
        {"a label over the grey layer", [&] { label->text = "Sold!"; }, true},
        {"the gray material", [&] { cutout->gray = true; }, true},
        {"rain", [&] {
             rain->emissionRate = 150;
             rain->Play();
             // Ten frames let drops come into being before the first comparison.
             for (int i = 0; i < 10; ++i) world.frame(1.0 / 30);
         }, false},
        {"rain falling", [] {}, false},
        {"rain stopped", [&] { rain->Stop(); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // The step for rain falling changes nothing itself; this frame moves the drops.
        world.frame(1.0 / 30);
        for (Sized& z : sizes) {
            SCOPED_TRACE(testing::Message() << z.w << "x" << z.h);
            EXPECT_TRUE(z.p.render(world));
            // A change that redrew nothing would leave the comparison with little to prove, so
            // each step has to touch some pixels.
            EXPECT_GT(z.p.redrawn(), 0);
            if (s.small) {
                // A twentieth is 103,680 pixels at 1080x1920, less than the label's whole 1000x120
                // box, so a text change has to redraw a tighter area than that.
                EXPECT_LT(z.p.redrawn(), z.w * z.h / 20);
            }
        }
    }
}

TEST(Redraw, TheHouseScreenMatchesTheFrameDrawnWholeWhileThePlayerPlays) {
    render_test::HouseScreen game(3, "redraw");
    Pair p(1080, 1920);
    long long redrawn = 0;
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        // Compared after each frame, as the kept side builds on its own last picture and leftovers
        // of a movement could be covered up again by the time it ends.
        EXPECT_TRUE(p.render(game.world()));
        redrawn += p.redrawn();
    };
    check("the house screen");
    for (int i = 0; i < 8; ++i) {
        game.world().frame(1.0 / 30);
        check("a frame of the running game");
    }
    game.world().frame(1.0);
    check("the offer timer a second on");
    game.ask({{"op", "tap"}, {"path", "/Gameplay/Canvas/HouseScreen/PreviousArrow"}});
    for (int i = 0; i < 12; ++i) {
        game.world().frame(1.0 / 30);
        check("the swipe to the house before");
    }
    game.ask({{"op", "tap"}, {"path", "/Gameplay/Canvas/WorkshopButton"}});
    for (int i = 0; i < 6; ++i) {
        // Longer steps than for the swipe make bigger jumps between two frames: 0.6 s in six.
        game.world().frame(1.0 / 10);
        check("the workshop opening");
    }
    EXPECT_LT(redrawn, 30ll * 1080 * 1920) << "most frames redraw a part of the screen";
}

}  // namespace
