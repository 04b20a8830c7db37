/*
 * Draws small interface scenes into an off-screen picture and checks single pixels, pixel counts
 * or saved files. The tests build canvases and boxes in the fixture's world, draw, read pixels
 * back, and often change something and draw again. The fixture's target has the page's size, so
 * layout units and pixels are the same there; tests that need picture folders or another window
 * shape make their own renderer and step the world before drawing. Where nothing covers the page
 * the pixels are black, which many checks rely on.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/ui/button.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "platform/web/picture_store.hpp"
#include "scene_kit.hpp"

using namespace eng;
using kit::near;
namespace fs = std::filesystem;

namespace {

struct Scene : kit::RenderTest {};

TEST_F(Scene, ShownPopupChangesItsPixelsOnly) {
    Object* c = kit::canvas(world, "Canvas");
    kit::colourBox(world, c, {0, 0, 1080, 1920}, Color::rgb255(40, 120, 200));
    Image* popup = kit::colourBox(world, c, {140, 600, 800, 500}, Color::rgb255(250, 250, 245), "Popup");
    popup->object().SetActive(false);
    render();
    auto hiddenInside = at(540, 850), hiddenOutside = at(540, 300);
    EXPECT_TRUE(near(hiddenInside, 40, 120, 200));

    popup->object().SetActive(true);
    render();
    EXPECT_TRUE(near(at(540, 850), 250, 250, 245));
    // One pixel inside the popup's corner at 140,600; the check at x 139 is one pixel outside its
    // left edge.
    EXPECT_TRUE(near(at(141, 601), 250, 250, 245));
    auto outside = at(540, 300);
    EXPECT_EQ(outside.r, hiddenOutside.r);
    EXPECT_EQ(outside.b, hiddenOutside.b);
    EXPECT_TRUE(near(at(139, 850), 40, 120, 200));
}

TEST_F(Scene, FillAmountShowsItsShareOfTheBar) {
    struct Case {
        FillMethod method;
        int origin;
        // A point that must be filled and one that must not (layout units).
        int inX, inY, outX, outY;
    };
    // The bar covers x 100..900, y 500..900.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 120, 700, 880, 700},  // from the left
        {FillMethod::Horizontal, 1, 880, 700, 120, 700},  // from the right
        {FillMethod::Vertical, 0, 500, 880, 500, 520},    // from the bottom
        {FillMethod::Vertical, 1, 500, 520, 500, 880},    // from the top
        {FillMethod::Radial360, 0, 300, 700, 700, 700},   // from the bottom, clockwise: the left half
        {FillMethod::Radial360, 2, 700, 700, 300, 700},   // from the top, clockwise: the right half
    };
    Object* c = kit::canvas(world, "Canvas");
    Image* bar = kit::colourBox(world, c, {100, 500, 800, 400}, Color::rgb255(255, 200, 0), "Bar");
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.5f;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "method " << int(k.method) << " origin " << k.origin);
        // One bar is reused for all cases, so each draw must also clear what the case before had
        // filled; on the bare page an unfilled part is black.
        bar->fillMethod = k.method;
        bar->fillOrigin = k.origin;
        render();
        EXPECT_TRUE(near(at(k.inX, k.inY), 255, 200, 0));
        EXPECT_TRUE(near(at(k.outX, k.outY), 0, 0, 0));
    }
    // Exactly half of a horizontal bar, to the pixel column.
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillOrigin = 0;
    render();
    int filled = 0;
    // Row 700 crosses the bar's 800 columns, of which half must be filled; one column is allowed
    // for rounding at the edge.
    for (int x = 100; x < 900; ++x) filled += near(at(x, 700), 255, 200, 0) ? 1 : 0;
    EXPECT_NEAR(filled, 400, 1);
    bar->fillAmount = 0;
    render();
    // The left end would be filled first, so it is the place where a sliver left at amount 0 would
    // show.
    EXPECT_TRUE(near(at(101, 700), 0, 0, 0));
}

// Counts the pixels of area that match the colour within a tolerance of 12. The right and bottom
// edges are left out. Smoothed letter edges are mixes with the ground, so the count is mainly of
// solid strokes.
int countNear(const plat::sdl::OffscreenTarget& t, eng::Rect area, int r, int g, int b) {
    int n = 0;
    for (int y = int(area.y); y < int(area.y + area.h); ++y)
        for (int x = int(area.x); x < int(area.x + area.w); ++x) n += near(t.pixel(x, y), r, g, b, 12) ? 1 : 0;
    return n;
}

TEST_F(Scene, RichTextTimeIsDrawnInItsColour) {
    Object* c = kit::canvas(world, "Canvas");
    kit::colourBox(world, c, {0, 0, 1080, 1920}, Color::rgb255(255, 255, 255));
    auto* label = kit::box(world, c, {40, 400, 1000, 300}, "Label")->AddComponent<Text>();
    label->fontSize = 48;
    label->color = Color::rgb255(0, 0, 0);
    label->alignment = TextAnchor::MiddleCenter;
    label->text = "All exterior renovation will be delayed for <color=#F4584CFF>2:05</color> seconds due to the rain.";
    render();
    const eng::Rect area{40, 400, 1000, 300};
    int red = countNear(out.target(), area, 0xF4, 0x58, 0x4C);
    int black = countNear(out.target(), area, 0, 0, 0);
    EXPECT_GT(red, 150) << "the time is drawn in its colour";
    EXPECT_GT(black, red) << "the rest in the label's colour";
    // The tags themselves are not drawn: with the colour as plain text, nothing is red.
    label->richText = false;
    render();
    // The tags are now black letters too. Black smoothed on white gives greys, and no grey is near
    // this red.
    EXPECT_EQ(countNear(out.target(), area, 0xF4, 0x58, 0x4C), 0);
}

TEST_F(Scene, LongLabelWrapsInsideItsBox) {
    Object* c = kit::canvas(world, "Canvas");
    auto* label = kit::box(world, c, {100, 100, 400, 800}, "Label")->AddComponent<Text>();
    label->fontSize = 40;
    label->color = Color::rgb255(255, 255, 255);
    label->text = "Stop the rain and resume exterior renovation now?";
    render();
    // Counts lit pixels: white letters on the black page, so red above 128 is enough to tell ink.
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y).r > 128 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(inkIn(500, 1080, 0, 1920), 0) << "nothing past the right edge";
    EXPECT_GT(inkIn(100, 500, 200, 400), 0) << "later lines below the first";
    label->wrapping = false;
    render();
    EXPECT_GT(inkIn(500, 1080, 90, 160), 0) << "one line runs on";
}

TEST_F(Scene, GrayscaleEffectGreysTheCameraLayerOnly) {
    Object* house = kit::canvas(world, "HouseCanvas", 0, true);
    kit::colourBox(world, house, {0, 0, 1080, 1000}, Color::rgb255(200, 40, 40), "House");
    Object* hud = kit::canvas(world, "Hud", 5);
    kit::colourBox(world, hud, {0, 1200, 1080, 200}, Color::rgb255(40, 200, 40), "Panel");
    Object* cam = world.createObject("Main Camera");
    auto* fx = cam->AddComponent<GrayscaleEffect>();
    fx->setEnabled(false);
    render();
    EXPECT_TRUE(near(at(540, 500), 200, 40, 40));

    fx->setEnabled(true);
    fx->rampOffset = 0;
    render();
    auto p = at(540, 500);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    // The weights add up to 256, so shifting by 8 divides them out: 15400 + 6000 + 1160 = 22560,
    // which gives 88.
    EXPECT_NEAR(p.r, (200 * 77 + 40 * 150 + 40 * 29) >> 8, 2);
    EXPECT_TRUE(near(at(540, 1300), 40, 200, 40)) << "overlay canvases keep their colour";

    fx->rampOffset = 1;
    render();
    EXPECT_TRUE(near(at(540, 500), 255, 255, 255, 0)) << "ramp offset 1 washes out to white";
    fx->rampOffset = 0.5f;
    render();
    // The offset is added as a share of 255, so 88 + 128 = 216; at offset 1 the sum passes 255 and
    // is held there, hence the exact white above.
    EXPECT_NEAR(at(540, 500).r, std::min(255, ((200 * 77 + 40 * 150 + 40 * 29) >> 8) + 128), 2);
}

TEST_F(Scene, GrayMaterialAndTintsAndCanvasOrder) {
    // Made before the lower canvas, so drawing in order of creation would put red over blue and
    // fail the check.
    Object* top = kit::canvas(world, "Top", 10);
    Object* bottom = kit::canvas(world, "Bottom", 0);
    kit::colourBox(world, top, {0, 0, 540, 540}, Color::rgb255(0, 0, 255), "OnTop");
    kit::colourBox(world, bottom, {0, 0, 1080, 540}, Color::rgb255(255, 0, 0), "Under");
    Image* g = kit::colourBox(world, bottom, {0, 800, 300, 300}, Color::rgb255(0, 200, 0), "Gray");
    g->gray = true;
    Image* half = kit::colourBox(world, bottom, {400, 800, 300, 300}, Color{1, 1, 1, 0.5f}, "Half");
    (void)half;
    render();
    EXPECT_TRUE(near(at(100, 100), 0, 0, 255)) << "the higher sorting order draws on top";
    EXPECT_TRUE(near(at(800, 100), 255, 0, 0));
    auto p = at(150, 950);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    EXPECT_GT(p.r, 60);
    EXPECT_TRUE(near(at(550, 950), 128, 128, 128, 3)) << "half-transparent white over black";
    // The upper canvas ends at x 540, so x 800 shows what is left once this one is off.
    bottom->GetComponent<Canvas>()->setEnabled(false);
    render();
    EXPECT_TRUE(near(at(800, 100), 0, 0, 0)) << "a disabled canvas draws nothing";
}

TEST_F(Scene, AButtonIsDrawnDarkerWhileHeldAndDimmedWhenItCannotBePressed) {
    // Takes the queued pointer events to the buttons; without it a press would change nothing.
    ui::EventSystem::install(world);
    Object* c = kit::canvas(world, "Canvas");
    auto finger = [&](PointerEvent::Kind k, Vec2 p) { world.input().queue(PointerEvent{k, 0, p}); };
    // With a target graphic, and without one: then its own picture shows the look.
    for (bool target : {true, false}) {
        SCOPED_TRACE(target ? "target graphic" : "own picture");
        // The two faces cover x 100 to 400 and 600 to 900, so the first, left disabled, does not
        // touch the second.
        const float x = target ? 100 : 600;
        Image* face = kit::colourBox(world, c, {x, 100, 300, 200}, Color::rgb255(255, 255, 255), target ? "Go" : "Arrow");
        auto* b = face->object().AddComponent<Button>();
        if (target) b->targetGraphic = Ref<Image>(face);
        const Vec2 mid{x + 150, 200};
        render();
        EXPECT_TRUE(near(at(mid.x, mid.y), 255, 255, 255));
        finger(PointerEvent::Down, mid);
        render();
        EXPECT_TRUE(near(at(mid.x, mid.y), 199, 199, 199)) << "held down";
        finger(PointerEvent::Up, mid);
        render();
        EXPECT_TRUE(near(at(mid.x, mid.y), 255, 255, 255)) << "let go";
        b->interactable = false;
        render();
        EXPECT_TRUE(near(at(mid.x, mid.y), 100, 100, 100)) << "dimmed over black";
        // The look is worked out while drawing. Written into the colour instead, each change would
        // build on the last and white could not come back.
        EXPECT_EQ(face->color.r, 1.f) << "the colour itself stays";
    }

    // A link of text alone darkens its letters.
    Object* link = kit::box(world, c, {100, 600, 600, 300}, "Link");
    auto* t = link->AddComponent<Text>();
    t->text = "MM";
    t->fontSize = 200;
    t->bold = true;
    t->color = Color{1, 1, 1, 1};
    // The text is the link's one graphic, so it has to accept touches itself for the press to
    // land.
    t->raycastTarget = true;
    link->AddComponent<Button>();
    // Looks at every fourth pixel each way. Strokes of bold letters at size 200 are wider than
    // that, so some sample falls on full colour.
    auto brightest = [&] {
        int most = 0;
        for (int y = 600; y < 900; y += 4)
            for (int x = 100; x < 700; x += 4) most = std::max(most, int(at(x, y).r));
        return most;
    };
    render();
    EXPECT_GT(brightest(), 240);
    finger(PointerEvent::Down, {400, 750});
    render();
    // White in the held look is 199, as for the faces above; 210 leaves some room.
    EXPECT_LT(brightest(), 210);
}

TEST_F(Scene, PicturesAreDrawnTintedAndMissingOnesLogged) {
    fs::path dir = fs::temp_directory_path() / ("fs_render_pics_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // A 2x1 picture: left half orange, right half transparent.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<Uint8*>(s->pixels);
        const Uint8 bytes[8] = {255, 160, 0, 255, 0, 0, 0, 0};
        std::copy(bytes, bytes + 8, px);
        ASSERT_EQ(IMG_SavePNG(s, (dir / "dot.png").string().c_str()), 0);
        // And a solid one, drawn without blending unless its tint is see-through.
        px[3] = 255, px[4] = 255, px[5] = 160, px[6] = 0, px[7] = 255;
        ASSERT_EQ(IMG_SavePNG(s, (dir / "solid.png").string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    plat::sdl::UiRenderer::Options o;
    o.pictureDirs = {dir};
    plat::sdl::OffscreenRenderer r(1080, 1920, o);
    Object* c = kit::canvas(world, "Canvas");
    Image* img = kit::colourBox(world, c, {0, 0, 1000, 500}, Color{1, 1, 1, 1}, "Pic");
    img->sprite = Picture("dot");
    Image* tinted = kit::colourBox(world, c, {0, 600, 1000, 500}, Color{1, 0.5f, 1, 1}, "Tinted");
    tinted->sprite = Picture("dot");
    Image* lost = kit::colourBox(world, c, {0, 1200, 100, 100}, Color{1, 1, 1, 1}, "Lost");
    lost->sprite = Picture("no_such_picture");
    Image* solid = kit::colourBox(world, c, {200, 1200, 100, 100}, Color{1, 1, 1, 0.5f}, "Solid");
    solid->sprite = Picture("solid");
    Image* grey = kit::colourBox(world, c, {400, 1200, 100, 100}, Color{1, 1, 1, 1}, "Grey");
    grey->sprite = Picture("solid");
    grey->gray = true;
    world.frame(1.0 / 30);
    r.render(world);
    EXPECT_TRUE(near(r.target().pixel(100, 250), 255, 160, 0, 10));
    EXPECT_TRUE(near(r.target().pixel(900, 250), 0, 0, 0, 4)) << "transparent part shows what is under";
    // The tint multiplies channel by channel: green 160 * 0.5 = 80, while red stays 255.
    EXPECT_TRUE(near(r.target().pixel(100, 850), 255, 80, 0, 10));
    // A missing picture must not stop the frame: it is logged by name, and the images added after
    // it are still checked below.
    EXPECT_TRUE(Log::mentions("no_such_picture", LogLevel::Error));
    // Alpha 0.5 over black halves the orange to 128, 80, 0, so the tint's alpha has to bring
    // blending back for a picture that needs none of its own.
    EXPECT_TRUE(near(r.target().pixel(250, 1250), 128, 80, 0, 4)) << "a solid picture at half alpha";
    // Blue is 0 and drops out: 19635 + 24000 = 43635, and shifted by 8 that is 170.
    const int lum = (255 * 77 + 160 * 150) >> 8;
    EXPECT_TRUE(near(r.target().pixel(450, 1250), lum, lum, lum, 2)) << "the gray material on a picture";
    fs::remove_all(dir);
}

TEST_F(Scene, WiderTargetLetterboxesThePage) {
    plat::sdl::OffscreenRenderer wide(1000, 500);
    Object* c = kit::canvas(world, "Canvas");
    kit::colourBox(world, c, {0, 0, 1080, 1920}, Color::rgb255(255, 255, 255));
    world.frame(1.0 / 30);
    wide.render(world);
    // The page is 500 px high, so 281.25 px wide, centred.
    EXPECT_TRUE(near(wide.target().pixel(500, 250), 255, 255, 255));
    EXPECT_TRUE(near(wide.target().pixel(300, 250), 0, 0, 0));
    // The page runs from 359.375 to 640.625, so 362 is just inside its left edge, while 300 and
    // 700 fall in the bars.
    EXPECT_TRUE(near(wide.target().pixel(362, 250), 255, 255, 255));
    EXPECT_TRUE(near(wide.target().pixel(700, 250), 0, 0, 0));
}

TEST_F(Scene, ScreenshotWritesAPngOfTheFrame) {
    Object* c = kit::canvas(world, "Canvas");
    kit::colourBox(world, c, {0, 0, 1080, 960}, Color::rgb255(10, 20, 30));
    world.frame(1.0 / 30);
    // The folder is not made here, so screenshot has to create it.
    fs::path file = fs::temp_directory_path() / ("fs_shot_" + std::to_string(::getpid())) / "shot.png";
    plat::sdl::screenshot(world, file);
    SDL_Surface* s = IMG_Load(file.string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1080);
    EXPECT_EQ(s->h, 1920);
    SDL_FreeSurface(s);
    plat::sdl::screenshot(world, file.parent_path() / "small.png", 270, 480);
    s = IMG_Load((file.parent_path() / "small.png").string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 270);
    SDL_FreeSurface(s);
    EXPECT_FALSE(fs::exists(file.string() + ".part"));
    fs::remove_all(file.parent_path());
}

TEST_F(Scene, RainAndLeavesDrawWhilePlaying) {
    Object* c = kit::canvas(world, "Canvas");
    Object* sky = kit::box(world, c, {0, 0, 1080, 1920}, "Rain");
    auto* rain = sky->AddComponent<ParticleEffect>();
    rain->emissionRate = 200;
    for (int i = 0; i < 30; ++i) world.frame(1.0 / 30);
    // Draws the world as it stands; stepping it between this draw and the second would move the
    // drops and could change the count.
    out.render(world);
    // Samples every fourth pixel each way, so the number is of lit samples, not of drops.
    auto lit = [&] {
        int n = 0;
        for (int y = 0; y < 1920; y += 4)
            for (int x = 0; x < 1080; x += 4) n += at(x, y).r > 40 ? 1 : 0;
        return n;
    };
    int drops = lit();
    EXPECT_GT(drops, 50);
    out.render(world);
    EXPECT_EQ(lit(), drops) << "the same frame draws the same";
    // No frame is stepped, so the drops already in the air are drawn as leaves.
    rain->kind = ParticleKind::leaves;
    out.render(world);
    EXPECT_GT(lit(), 0);
    rain->Stop();
    world.frame(1.0 / 30);
    out.render(world);
    // Stop clears the drops instead of letting them fall out, so one frame later the page is
    // black.
    EXPECT_EQ(lit(), 0);
}

}  // namespace

// Shows that a picture in the world's store is used and that replacing it under the same name
// reaches the screen, though the image itself is not touched. A renderer that kept the old
// picture, or took the scene as unchanged, would still show green.
TEST_F(Scene, DownloadedPicturesComeFirstAndAreRedrawnWhenReplaced) {
    // Makes the encoded bytes that decodePicture takes: saves a PNG, reads it back and removes the
    // file. The file name is the same on each call within a process, so calls must not overlap.
    auto solidPng = [](Uint8 r, Uint8 g, Uint8 b) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int i = 0; i < 4; ++i) px[i * 4] = r, px[i * 4 + 1] = g, px[i * 4 + 2] = b, px[i * 4 + 3] = 255;
        fs::path f = fs::temp_directory_path() / ("fs_render_dl_" + std::to_string(::getpid()) + ".png");
        EXPECT_EQ(IMG_SavePNG(s, f.string().c_str()), 0);
        SDL_FreeSurface(s);
        std::ifstream in(f, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        fs::remove(f);
        return bytes;
    };
    auto& store = plat::PictureStore::of(world);
    auto first = plat::decodePicture(solidPng(0, 200, 0));
    ASSERT_TRUE(first);
    store.add("hg1c1", *first);  // also a generated picture's name: the download wins
    Object* c = kit::canvas(world, "Canvas");
    Image* img = kit::colourBox(world, c, {0, 0, 500, 500}, Color{1, 1, 1, 1}, "House");
    img->sprite = Picture("hg1c1");
    render();
    EXPECT_TRUE(kit::near(at(250, 250), 0, 200, 0)) << "the downloaded picture";
    store.add("hg1c1", *plat::decodePicture(solidPng(0, 0, 200)));
    render();
    EXPECT_TRUE(kit::near(at(250, 250), 0, 0, 200)) << "the replacement";
}
