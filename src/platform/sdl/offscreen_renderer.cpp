#include "platform/sdl/offscreen_renderer.hpp"

#include <SDL.h>

#include "platform/sdl/text_measurer.hpp"

namespace plat::sdl {

OffscreenRenderer::OffscreenRenderer(int w, int h, UiRenderer::Options o) : target_(w, h), ui_(target_.renderer(), std::move(o)) {}

void OffscreenRenderer::render(eng::World& w) {
    FontTextMeasurer::install(w);
    ui_.draw(w, letterbox());
    // Drawing is batched; the surface holds the frame only after a flush.
    SDL_RenderFlush(target_.renderer());
}

void screenshot(eng::World& w, const std::filesystem::path& path, int width, int height) {
    OffscreenRenderer r(width, height);
    r.render(w);
    r.writePng(path);
}

}  // namespace plat::sdl
