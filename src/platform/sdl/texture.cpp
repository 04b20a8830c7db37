/*
 * Frees SDL textures and surfaces for their smart pointers, numbers textures, and converts or
 * inspects surfaces. Conversions return new surfaces that the caller owns and leave the source as
 * it was.
 */
#include "platform/sdl/texture.hpp"

#include <SDL.h>

#include "platform/sdl/gray_ramp.hpp"

namespace plat::sdl {

void TextureDeleter::operator()(SDL_Texture* t) const {
    if (t) SDL_DestroyTexture(t);
}
void SurfaceDeleter::operator()(SDL_Surface* s) const {
    if (s) SDL_FreeSurface(s);
}

std::uint64_t newTextureId() {
    static std::uint64_t last = 0;
    // Counts from 1, so 0 stays the mark of a sprite that was given no id.
    return ++last;
}

SurfacePtr toTargetFormat(SDL_Surface* s) { return SurfacePtr(SDL_ConvertSurfaceFormat(s, kTargetFormat, 0)); }

SurfacePtr toRgba(SDL_Surface* s) { return SurfacePtr(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0)); }

SurfacePtr grayCopy(SDL_Surface* rgba) {
    SurfacePtr g(SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_RGBA32, 0));
    if (!g) return g;
    SDL_LockSurface(g.get());
    for (int y = 0; y < g->h; ++y) {
        // Rows are stepped by pitch, as SDL may pad them beyond four bytes a pixel.
        auto* row = static_cast<Uint8*>(g->pixels) + y * g->pitch;
        applyGrayRamp(row, g->w, 0);
    }
    SDL_UnlockSurface(g.get());
    return g;
}

bool isOpaque(SDL_Surface* s) {
    // Other formats count as not opaque, since the loop below reads alpha at byte 3 of each pixel.
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32) return false;
    SDL_LockSurface(s);
    bool all = true;
    for (int y = 0; y < s->h && all; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) {
                all = false;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return all;
}

}  // namespace plat::sdl
