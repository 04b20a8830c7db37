#pragma once
// How the game reaches a display. The run loop asks the frontend for window and input
// events, runs a frame, and has the frontend draw it; screenshots render offscreen. The
// renderer registers a factory (FrontendRegistrar in one of its .cpp files); without one the
// game runs headless only and screenshots are "not available".
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {
class World;
}

namespace plat {

class Frontend {
public:
    virtual ~Frontend() = default;

    // What happened to the app since the last pump.
    struct Pumped {
        bool quit = false;        // the player closed the window
        bool background = false;  // the app went to the background (minimised, switched away)
        bool foreground = false;  // and came back
    };
    // Handles the window's events; pointer input goes to world.input().queue(...).
    virtual Pumped pump(eng::World& world) = 0;
    // Draws the frame just run.
    virtual void present(eng::World& world) = 0;
    // Renders the current state offscreen to a PNG; false with the reason when it cannot.
    virtual bool screenshot(eng::World& world, const std::filesystem::path& file, std::string& error) = 0;

    // The screen the game is shown on: drawable pixels and density (0 when unknown).
    struct Screen {
        int width = 1080;
        int height = 1920;
        float dpi = 0;
    };
    virtual Screen screen() const { return {}; }
};

struct FrontendOptions {
    bool window = true;  // false: offscreen only, nothing shown, no display needed
    std::string title = "Flipstead";
};

// Answers null with the reason when it cannot start (no display, no video driver).
using FrontendFactory = std::function<std::unique_ptr<Frontend>(const FrontendOptions&, std::string& error)>;

inline FrontendFactory& frontendFactory() {
    static FrontendFactory factory;
    return factory;
}

struct FrontendRegistrar {
    explicit FrontendRegistrar(FrontendFactory f) { frontendFactory() = std::move(f); }
};

}  // namespace plat
