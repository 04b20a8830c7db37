/*
 * Owns a 32-bit surface and the software renderer that draws straight into its pixels, so the
 * surface is made first and outlives the renderer.
 */
#include "platform/sdl/offscreen_target.hpp"

#include <SDL.h>

#include "platform/sdl/png_file.hpp"
#include "platform/sdl/sdl_error.hpp"

namespace plat::sdl {

OffscreenTarget::OffscreenTarget(int w, int h) : width_(w), height_(h) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        SDL_SetError("size %dx%d", w, h);
        throw SdlError("bad offscreen size");
    }
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kTargetFormat));
    if (!surface_) throw SdlError("offscreen surface");
    renderer_ = SDL_CreateSoftwareRenderer(surface_.get());
    // A throw here skips the destructor, but surface_ is a finished member and frees itself.
    if (!renderer_) throw SdlError("software renderer");
}

OffscreenTarget::~OffscreenTarget() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

OffscreenTarget::Pixel OffscreenTarget::pixel(int x, int y) const {
    // Positions outside the picture read as transparent black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Pitch counts bytes and may exceed width * 4, so the offset is worked out in bytes.
    Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch + x * 4);
    Pixel p{};
    SDL_GetRGBA(v, surface_->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

void OffscreenTarget::writePng(const std::filesystem::path& path) const { plat::sdl::writePng(surface_.get(), path); }

}  // namespace plat::sdl
