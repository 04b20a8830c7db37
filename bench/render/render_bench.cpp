/*
 * Measures drawing at 1080x1920 into an offscreen surface, for three kinds of screen. The busy
 * screen is built in code from generated pictures and drawn with and without the gray effect; the
 * Gameplay scene is loaded from its file, and skipped if it is absent. The house screen is drawn
 * under four patterns of change, and its render time is also given as a multiple of a plain
 * full-screen copy. Those four runs share one game that lives as long as the process, so each
 * begins where the one before left it.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/effects.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/world.hpp"
#include "platform/sdl/offscreen_renderer.hpp"
#include "render/house_screen.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A few pictures of the size the screens use, made once.
fs::path pictureDir() {
    // The static's initializer runs once, at the first call; later calls return the same folder.
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("fs_render_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        for (int k = 0; k < 4; ++k) {
            // RGBA32 means the bytes lie in memory as red, green, blue, alpha on either byte
            // order, which the writes to q[0] to q[3] rely on.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 512, 384, 32, SDL_PIXELFORMAT_RGBA32);
            auto* p = static_cast<Uint8*>(s->pixels);
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x) {
                    // Rows are stepped by pitch, which may be larger than width times 4.
                    Uint8* q = p + y * s->pitch + x * 4;
                    // The red sum can pass 255 and wraps: x = 511 in picture 3 gives 375, stored
                    // as 119. Of every 64 pixels along a row 4 are fully clear, so the pictures
                    // cannot be drawn as opaque ones.
                    q[0] = Uint8(x / 2 + k * 40), q[1] = Uint8(y / 2), q[2] = Uint8(200 - k * 30), q[3] = Uint8((x + y) % 64 < 60 ? 255 : 0);
                }
            IMG_SavePNG(s, (d / ("pic" + std::to_string(k) + ".png")).string().c_str());
            SDL_FreeSurface(s);
        }
        return d;
    }();
    return dir;
}

// Anchors and pivot all sit at the same corner, so r is a plain offset and size within the parent;
// the parts of a card are placed relative to the card.
Object* place(World& w, Object* parent, Rect r, const char* name) {
    Object* o = w.createObject(name, parent);
    o->rect.anchorMin = o->rect.anchorMax = o->rect.pivot = {0, 0};
    o->rect.size = {r.w, r.h};
    o->localPosition = {r.x, r.y, 0};
    return o;
}

// A busy screen: a house layer under the gray effect, and an overlay with cards of
// pictures, gauges and labels, some rich text, and rain.
void buildBusyTree(World& w, bool gray) {
    Object* house = w.createObject("HouseCanvas");
    house->AddComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceCamera;
    place(w, house, {0, 0, 1080, 1920}, "Background")->AddComponent<Image>()->color = Color::rgb255(120, 190, 240);
    place(w, house, {90, 300, 900, 700}, "House")->AddComponent<Image>()->sprite = Picture("pic0");
    Object* cam = w.createObject("Main Camera");
    cam->AddComponent<GrayscaleEffect>()->rampOffset = 0.3f;
    // The effect is added in both cases and only switched here, so the two benchmarks draw the
    // same tree.
    cam->GetComponent<GrayscaleEffect>()->setEnabled(gray);

    Object* ui = w.createObject("Canvas");
    // The higher sorting order puts this canvas over the house layer.
    ui->AddComponent<Canvas>()->sortingOrder = 1;
    for (int i = 0; i < 60; ++i) {
        // Four columns of 270 and fifteen rows of 128 fill 1080x1920 exactly. Card 59 has its cell
        // at 810, 1792 and, with the 5 pixel margin, ends at 1915.
        float x = float(i % 4) * 270, y = float(i / 4) * 128;
        Object* card = place(w, ui, {x + 5, y + 5, 260, 118}, "Card");
        auto* bg = card->AddComponent<Image>();
        bg->color = Color::rgb255(250, 250, 245, 230);
        auto* pic = place(w, card, {6, 6, 80, 80}, "Icon")->AddComponent<Image>();
        pic->sprite = Picture("pic" + std::to_string(i % 4));
        // Every seventh card, from card 0, shows its picture gray, so both ways of drawing a
        // picture occur in one frame.
        pic->gray = i % 7 == 0;
        auto* gauge = place(w, card, {92, 80, 160, 20}, "Gauge")->AddComponent<Image>();
        gauge->color = Color::rgb255(91, 182, 55);
        gauge->type = ImageType::Filled;
        // Runs from 0 to 0.9 and is never full; the radial timer below runs from 0 to 0.8.
        gauge->fillAmount = float(i % 10) / 10;
        auto* radial = place(w, card, {210, 10, 40, 40}, "Timer")->AddComponent<Image>();
        radial->type = ImageType::Filled;
        radial->fillMethod = FillMethod::Radial360;
        radial->fillAmount = float(i % 5) / 5;
        auto* title = place(w, card, {92, 8, 160, 36}, "Title")->AddComponent<Text>();
        title->fontSize = 26;
        title->bold = true;
        title->text = "House " + std::to_string(i + 1);
        auto* body = place(w, card, {92, 42, 160, 36}, "Body")->AddComponent<Text>();
        body->fontSize = 22;
        // The color tags make this rich text. The second number stays between 10 and 59, so it has
        // two digits without padding: card 59 reads 2:19.
        body->text = "Ends in <color=#F4584CFF>" + std::to_string(i % 3) + ":" + std::to_string(10 + i % 50) + "</color>";
    }
    auto* rain = place(w, ui, {0, 0, 1080, 1920}, "Rain")->AddComponent<ParticleEffect>();
    rain->emissionRate = 150;
}

void renderFrame(benchmark::State& state, bool gray) {
    Log::setEcho(false);
    World world;
    buildBusyTree(world, gray);
    plat::sdl::UiRenderer::Options o;
    // Lets the names pic0 to pic3 used in the tree be found among the generated files.
    o.pictureDirs = {pictureDir()};
    plat::sdl::OffscreenRenderer out(1080, 1920, o);
    // A second of game time, so the rain is under way before anything is timed.
    for (int i = 0; i < 30; ++i) world.frame(1.0 / 30);
    out.render(world);  // first frame loads pictures and renders the labels
    for (auto _ : state) {
        world.frame(1.0 / 30);
        out.render(world);
    }
    // These describe the last frame drawn, not a total over the run.
    const auto& s = out.ui().lastFrame();
    state.counters["images"] = s.images;
    state.counters["texts"] = s.texts;
}

void BM_BusyFrame1080x1920(benchmark::State& state) { renderFrame(state, false); }
void BM_BusyFrameGrayHouse1080x1920(benchmark::State& state) { renderFrame(state, true); }
BENCHMARK(BM_BusyFrame1080x1920)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrameGrayHouse1080x1920)->Unit(benchmark::kMillisecond);

// The real game screen, once its scene file exists.
void BM_GameplayFrame1080x1920(benchmark::State& state) {
    Log::setEcho(false);
    World world;
    if (!fs::exists(world.options().assetsDir / "scenes" / "Gameplay.json")) {
        state.SkipWithError("no Gameplay scene yet");
        return;
    }
    // An exception from the load or the first frames becomes a skipped benchmark with its message,
    // and the others still run.
    try {
        world.loadSceneNow("Gameplay");
        for (int i = 0; i < 10; ++i) world.frame(1.0 / 30);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    plat::sdl::OffscreenRenderer out(1080, 1920);
    // The first drawing is kept out of the timing.
    out.render(world);
    for (auto _ : state) {
        world.frame(1.0 / 30);
        out.render(world);
    }
    state.counters["items"] = out.ui().lastFrame().items;
}
BENCHMARK(BM_GameplayFrame1080x1920)->Unit(benchmark::kMillisecond);

// What a frame is measured against: one full-screen copy of a frame's pixels, as the renderer
// copies an opaque full-screen picture.
double fullScreenCopyMs(plat::sdl::OffscreenTarget& t) {
    // The copy has the target's own pixel format and no blending, so the blits below neither
    // convert nor mix pixels.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, t.width(), t.height(), 32, t.surface()->format->format);
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_SetClipRect(t.surface(), nullptr);  // the renderer leaves its last clip on the surface
    SDL_BlitSurface(t.surface(), nullptr, frame, nullptr);
    // Keeps the best of five rounds, each the mean of 20 copies, so a round slowed by other work
    // on the machine does not count.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const int n = 20;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) SDL_BlitSurface(frame, nullptr, t.surface(), nullptr);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n);
    }
    SDL_FreeSurface(frame);
    return best;
}

// Built by whichever benchmark asks first and then reused, so the twenty houses are set up once.
// Its game time runs on from one benchmark to the next.
render_test::HouseScreen& houseScreen() {
    static render_test::HouseScreen game(20, "bench");
    return game;
}

enum class Frames { Whole, Running, EverySecond, Unchanged };

// The house screen with twenty houses bought, at 1080x1920 offscreen. Whole: drawn from
// scratch; Running: the game at 30 frames a second (its timer changes once in 30 frames);
// EverySecond: a second of game time per frame, so the timer changes in each; Unchanged:
// nothing happens between frames.
void houseFrames(benchmark::State& state, Frames kind) {
    render_test::HouseScreen& game = houseScreen();
    // A new renderer has nothing drawn yet, so one frame is rendered before the loop; the kinds
    // that redraw only changes need it as their starting point.
    plat::sdl::OffscreenRenderer out(1080, 1920);
    game.world().frame(1.0 / 30);
    out.render(game.world());
    double total = 0;
    long long redrawn = 0;
    for (auto _ : state) {
        // The game's step comes before the clock is read, so render_ms leaves it out, while the
        // time the library prints includes it.
        if (kind == Frames::Running) game.world().frame(1.0 / 30);
        if (kind == Frames::EverySecond) game.world().frame(1.0);
        auto start = std::chrono::steady_clock::now();
        // Without this the renderer would redraw only what changed since the last frame.
        if (kind == Frames::Whole) out.ui().invalidate();
        out.render(game.world());
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        redrawn += out.ui().lastFrame().redrawnPixels;
    }
    // Taken after the loop, because it alters the target's clip and writes to its pixels.
    const double copy = fullScreenCopyMs(out.target());
    const double n = static_cast<double>(state.iterations());
    state.counters["render_ms"] = total / n;
    state.counters["copy_ms"] = copy;
    // A render of 6 ms against a copy of 1.5 ms gives 4.
    state.counters["x_copy"] = total / n / copy;
    // The mean for a frame; the whole screen is 2073600 pixels.
    state.counters["redrawn_px"] = static_cast<double>(redrawn) / n;
    state.counters["items"] = out.ui().lastFrame().items;
}

void BM_HouseScreenWholeFrame(benchmark::State& state) { houseFrames(state, Frames::Whole); }
void BM_HouseScreenRunningFrame(benchmark::State& state) { houseFrames(state, Frames::Running); }
void BM_HouseScreenTimerFrame(benchmark::State& state) { houseFrames(state, Frames::EverySecond); }
void BM_HouseScreenUnchangedFrame(benchmark::State& state) { houseFrames(state, Frames::Unchanged); }
BENCHMARK(BM_HouseScreenWholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseScreenRunningFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseScreenTimerFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HouseScreenUnchangedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
