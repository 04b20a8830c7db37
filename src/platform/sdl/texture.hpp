#pragma once
#include <cstdint>
#include <memory>

#include <SDL_pixels.h>

struct SDL_Texture;
struct SDL_Surface;

namespace plat::sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A texture with its size in pixels.
struct Sprite {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // no pixel is see-through: drawn without blending when untinted in alpha
    // Never reused, unlike texture addresses: tells one frame's drawing from the next.
    std::uint64_t id = 0;
    // The texture's pixels, when kept: a sprite drawn at another size is scaled from them once.
    SDL_Surface* pixels = nullptr;
    explicit operator bool() const { return texture != nullptr; }
};

std::uint64_t newTextureId();

// A copy of `s` as 32-bit RGBA (bytes R,G,B,A in memory); null on failure.
SurfacePtr toRgba(SDL_Surface* s);
// A grey copy of an RGBA surface: each pixel's luminance, alpha kept.
SurfacePtr grayCopy(SDL_Surface* rgba);
// Every pixel of an RGBA surface has full alpha.
bool isOpaque(SDL_Surface* rgba);
// The layout of every drawing target: SDL's fastest blending paths are written for it, and a
// picture in it is copied with no conversion.
constexpr std::uint32_t kTargetFormat = SDL_PIXELFORMAT_ARGB8888;
SurfacePtr toTargetFormat(SDL_Surface* s);

}  // namespace plat::sdl
