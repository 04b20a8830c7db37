#pragma once
#include <memory>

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
    explicit operator bool() const { return texture != nullptr; }
};

// A copy of `s` as 32-bit RGBA (bytes R,G,B,A in memory); null on failure.
SurfacePtr toRgba(SDL_Surface* s);
// A grey copy of an RGBA surface: each pixel's luminance, alpha kept.
SurfacePtr grayCopy(SDL_Surface* rgba);
// Every pixel of an RGBA surface has full alpha.
bool isOpaque(SDL_Surface* rgba);

}  // namespace plat::sdl
