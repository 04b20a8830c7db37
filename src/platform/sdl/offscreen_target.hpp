#pragma once
#include <filesystem>

#include "platform/sdl/sdl_context.hpp"
#include "platform/sdl/texture.hpp"

struct SDL_Renderer;

namespace plat::sdl {

// A picture in memory that a software renderer draws on: no display needed.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // R, G, B, A of one pixel of the last frame drawn.
    struct Pixel {
        unsigned char r, g, b, a;
    };
    Pixel pixel(int x, int y) const;
    void writePng(const std::filesystem::path& path) const;

private:
    SdlContext sdl_{false};
    int width_, height_;
    SurfacePtr surface_;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace plat::sdl
