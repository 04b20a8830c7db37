#pragma once
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/input_translator.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/sdl_context.hpp"
#include "platform/sdl/ui_renderer.hpp"

namespace eng {
class World;
}

namespace plat::sdl {

// The game's window: portrait, resizable, sharp on HiDPI screens; the page keeps its aspect
// with bars on the spare sides. It feeds mouse, touch and typing to the world and draws the
// world's frames.
class Window {
public:
    struct Options {
        std::string title = "Flipstead";
        int width = 450, height = 800;  // window points
        bool hidden = false;
    };
    Window();
    explicit Window(Options o);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // What happened to the app since the last pump.
    struct Events {
        bool quit = false;        // the player closed the window
        bool background = false;  // minimised or switched away
        bool foreground = false;  // and back
    };
    // Hands the events since the last call to the world: pointers to its input, typing to the
    // focused input field. Pausing is the caller's: going away and coming back are reported.
    Events pump(eng::World& w);
    // Draws what changed in the world's frame and shows it.
    void present(eng::World& w);
    // The current frame at the page's size, offscreen, as a PNG.
    void screenshot(eng::World& w, const std::filesystem::path& path) const;

    Letterbox letterbox() const;
    // Drawable size in pixels and the display's density (0 when unknown).
    int pixelWidth() const;
    int pixelHeight() const;
    float dpi() const;
    SDL_Window* sdlWindow() const { return window_; }
    UiRenderer& ui() { return *ui_; }
    bool closed() const { return closed_; }

private:
    float pointsToPixels() const;
    void handleKey(eng::World& w, const SDL_Event& e);

    SdlContext sdl_{true};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    // What the page looks like, kept between frames where the window's own buffer is not
    // (an accelerated renderer's back buffer is undefined after each present).
    TexturePtr canvas_;
    int canvasW_ = 0, canvasH_ = 0;
    bool showAgain_ = true;  // the system asked for the window's pixels again
    std::unique_ptr<UiRenderer> ui_;
    InputTranslator input_;
    bool closed_ = false;
    bool textInput_ = false;
    bool away_ = false;
};

}  // namespace plat::sdl
