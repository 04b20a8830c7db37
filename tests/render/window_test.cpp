/*
 * Drives a real Window through SDL's event queue and checks what reaches the world and what the
 * window shows. Tests push SDL events, win.pump() takes them off the queue and passes them to the
 * world, and clicks and back presses are checked after the world.frame() that follows. For the
 * pixels, one world is both presented in the window and rendered offscreen, and the two pictures
 * must match exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/input_field.hpp"
#include "platform/sdl/window.hpp"
#include "house_screen.hpp"
#include "platform/sdl/offscreen_renderer.hpp"
#include "scene_kit.hpp"

using namespace eng;

namespace {

// SDL_Event is a union, so the part to fill depends on the type: motion for a move, button for
// everything else. Pass mouse types only.
void push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

// A real window on SDL's display-less video driver: the events it gets are the player's.
struct WindowTest : ::testing::Test {
    // SDL reads this variable when its video starts, so it has to be set before a test makes its
    // Window. The last argument, 1, replaces a value already in the environment.
    void SetUp() override {
        Log::setEcho(false);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
};

TEST_F(WindowTest, MouseClicksReachTheTopmostButtonThroughTheLetterbox) {
    World world;
    ui::EventSystem::install(world);
    // A 540x480-point window: the page is 270 px wide, centred at x 135..405.
    plat::sdl::Window win(plat::sdl::Window::Options{"test", 540, 480, true});
    // The height decides: 480 / 1920 is 0.25, while the width alone would allow 540 / 1080 = 0.5.
    ASSERT_FLOAT_EQ(win.letterbox().scale, 0.25f);

    Object* c = kit::canvas(world, "Canvas");
    int clicks = 0;
    auto addButton = [&](const char* name, Rect r) {
        Image* img = kit::colourBox(world, c, r, Color{1, 1, 1, 1}, name);
        auto* b = img->object().AddComponent<Button>();
        b->onClick.AddListener([&clicks] { ++clicks; });
        return b;
    };
    // The buttons overlap from x 540 to 1080, and the click below lands in that part. A count of 1
    // shows that it does not go through to the lower one as well.
    addButton("Under", {0, 0, 1080, 1000});
    Button* top = addButton("Over", {540, 0, 540, 1000});
    world.frame(1.0 / 30);

    // Layout (810, 400) is pixel (135 + 202.5, 100).
    push(SDL_MOUSEBUTTONDOWN, 337, 100);
    push(SDL_MOUSEBUTTONUP, 337, 100);
    EXPECT_FALSE(win.pump(world).quit);
    world.frame(1.0 / 30);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui::EventSystem::of(world)->lastClick(), &top->object());

    // In the bar beside the page nothing is hit.
    push(SDL_MOUSEBUTTONDOWN, 20, 100);
    push(SDL_MOUSEBUTTONUP, 20, 100);
    win.pump(world);
    world.frame(1.0 / 30);
    // Pixel x 20 lies left of the page's edge at 135, so the count stays where the first click
    // left it.
    EXPECT_EQ(clicks, 1);

    win.present(world);
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    EXPECT_TRUE(win.pump(world).quit);
}

TEST_F(WindowTest, TypingGoesToTheFocusedInputField) {
    World world;
    ui::EventSystem::install(world);
    plat::sdl::Window win(plat::sdl::Window::Options{"test", 270, 480, true});
    Object* c = kit::canvas(world, "Canvas");
    Object* fieldObj = kit::box(world, c, {100, 100, 600, 100}, "Email");
    fieldObj->AddComponent<Image>();
    auto* field = fieldObj->AddComponent<InputField>();
    std::string ended;
    field->onEndEdit.AddListener([&](std::string t) { ended = t; });
    world.frame(1.0 / 30);

    auto type = [](const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed array; SDL_strlcpy cuts longer text to fit and ends
        // it with a zero.
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        SDL_PushEvent(&e);
    };
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    type("lost");
    win.pump(world);
    EXPECT_EQ(field->text, "") << "no field has the focus";

    field->ActivateInputField();
    type("ana@");
    type("hö");
    // "ö" is two bytes in UTF-8, and one backspace has to take both, or half a character would
    // stay behind the "h".
    key(SDLK_BACKSPACE);
    win.pump(world);
    EXPECT_EQ(field->text, "ana@h");
    EXPECT_TRUE(SDL_IsTextInputActive());
    key(SDLK_RETURN);
    win.pump(world);
    // No frame runs between the Return key and this check: the listener is called within the pump.
    EXPECT_EQ(ended, "ana@h");
    EXPECT_FALSE(field->isFocused());
    // SDL's text input is checked after one more pump, not right after the one that handled
    // Return.
    win.pump(world);
    EXPECT_FALSE(SDL_IsTextInputActive()) << "typing stops with the edit";
}

TEST_F(WindowTest, EscapeAndTheMouseBackButtonAreTheBackAction) {
    World world;
    ui::EventSystem::install(world);
    plat::sdl::Window win(plat::sdl::Window::Options{"test", 270, 480, true});
    // Sends one event through a pump and a frame. The result is the count for that frame and not a
    // running total: the first Escape gives 1 and its repeat gives 0.
    auto backs = [&](SDL_Event e) {
        SDL_PushEvent(&e);
        win.pump(world);
        world.frame(1.0 / 30);
        return world.input().backPresses();
    };
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EQ(backs(esc), 1);
    esc.key.repeat = 1;
    EXPECT_EQ(backs(esc), 0) << "a held key goes back once";
    SDL_Event x1{};
    // The release is sent with no press before it, so the release alone has to count as going
    // back.
    x1.type = SDL_MOUSEBUTTONUP;
    x1.button.button = SDL_BUTTON_X1;
    EXPECT_EQ(backs(x1), 1);
    SDL_Event a{};
    a.type = SDL_KEYDOWN;
    a.key.keysym.sym = SDLK_a;
    EXPECT_EQ(backs(a), 0);
}

// The window's pixels, as ARGB words like the offscreen target's.
std::vector<Uint32> windowPixels(plat::sdl::Window& win) {
    // Rows are packed with no padding, four bytes a pixel, so pixel (x, y) is at y * width + x.
    std::vector<Uint32> px(static_cast<size_t>(win.pixelWidth()) * win.pixelHeight());
    SDL_RenderReadPixels(SDL_GetRenderer(win.sdlWindow()), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), win.pixelWidth() * 4);
    return px;
}

::testing::AssertionResult sameAsOffscreen(plat::sdl::Window& win, plat::sdl::OffscreenRenderer& off) {
    const std::vector<Uint32> shown = windowPixels(win);
    const SDL_Surface* s = off.target().surface();
    // Sizes are compared first because the loop below indexes both pictures by the surface's width
    // and height.
    if (win.pixelWidth() != s->w || win.pixelHeight() != s->h) return ::testing::AssertionFailure() << "another size";
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Setting the top byte on both sides leaves alpha out of the comparison.
            const Uint32 a = shown[static_cast<size_t>(y) * s->w + x] | 0xff000000u;
            // The pitch is in bytes and may include padding, so it is divided by 4 to step in
            // whole pixels.
            const Uint32 b = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] | 0xff000000u;
            if (a != b) return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << a << " in the window, " << b << " offscreen";
        }
    return ::testing::AssertionSuccess();
}

TEST_F(WindowTest, TheWindowShowsTheOffscreenPixelsFrameAfterFrame) {
    render_test::HouseScreen game(2, "window");
    plat::sdl::Window win(plat::sdl::Window::Options{"test", 1080, 1920, true});
    // At the page's full width nothing is scaled, which an exact match of pixels relies on.
    ASSERT_EQ(win.pixelWidth(), 1080);
    plat::sdl::OffscreenRenderer off(1080, 1920);
    win.present(game.world());
    off.render(game.world());
    EXPECT_TRUE(sameAsOffscreen(win, off)) << "the house screen";
    game.ask({{"op", "tap"}, {"path", "/Gameplay/Canvas/HouseScreen/PreviousArrow"}});
    for (int i = 0; i < 10; ++i) {
        // The world moves once per round and both pictures are drawn from that same moment; a
        // frame between the two draws would make them differ. Ten steps of 1/15 cover two thirds
        // of a second.
        game.world().frame(1.0 / 15);
        win.present(game.world());
        off.render(game.world());
        EXPECT_TRUE(sameAsOffscreen(win, off)) << "frame " << i << " of the swipe";
    }
}

}  // namespace
