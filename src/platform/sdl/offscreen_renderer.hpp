#pragma once
#include <filesystem>

#include "platform/sdl/offscreen_target.hpp"
#include "platform/sdl/ui_renderer.hpp"

namespace eng {
class World;
}

namespace plat::sdl {

// The game's frames drawn into memory, for screenshots and runs with no display.
class OffscreenRenderer {
public:
    explicit OffscreenRenderer(int width = 1080, int height = 1920, UiRenderer::Options o = {});

    // Draws the world's current frame.
    void render(eng::World& w);
    void writePng(const std::filesystem::path& path) const { target_.writePng(path); }

    OffscreenTarget& target() { return target_; }
    UiRenderer& ui() { return ui_; }
    Letterbox letterbox() const { return Letterbox::fit(target_.width(), target_.height()); }

private:
    OffscreenTarget target_;
    UiRenderer ui_;
};

// Draws the current frame offscreen at that size (the layout's 1080x1920 by default) and
// writes it as a PNG. Throws SdlError when it cannot.
void screenshot(eng::World& w, const std::filesystem::path& path, int width = 1080, int height = 1920);

}  // namespace plat::sdl
