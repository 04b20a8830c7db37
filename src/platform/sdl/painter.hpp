#pragma once
#include <SDL.h>

#include "engine/math.hpp"
#include "platform/sdl/texture.hpp"

namespace plat::sdl {

// How much of a picture shows, as a fill amount in the directions the screens use.
struct FillSpec {
    enum Method { None, Horizontal, Vertical, Radial90, Radial180, Radial360 } method = None;
    float amount = 1;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: 0 bottom-left,
    // 1 top-left, 2 top-right, 3 bottom-right. Radial180: 0 bottom, 1 left, 2 top, 3 right.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int origin = 0;
    bool clockwise = true;
};

// Drawing primitives in drawable pixels on one SDL renderer.
class Painter {
public:
    explicit Painter(SDL_Renderer* r) : r_(r) {}
    SDL_Renderer* renderer() const { return r_; }

    void clear(eng::Color c);
    void rect(const SDL_FRect& dst, eng::Color c);
    // A picture stretched over dst (or a plain rectangle when the sprite is empty), tinted.
    void image(const Sprite& s, const SDL_FRect& dst, eng::Color tint, bool flipX = false, bool flipY = false);
    // The part of it a fill amount shows.
    void filled(const Sprite& s, const SDL_FRect& dst, eng::Color tint, const FillSpec& fill);
    // A picture cut in nine: corners keep their size (`border` in picture pixels, scaled by
    // `borderScale`), edges and centre stretch.
    void sliced(const Sprite& s, const SDL_FRect& dst, eng::Color tint, const SDL_Rect& border, float borderScale);

    // Limits drawing to a rectangle (intersected with the one in force); pop restores it.
    void pushClip(const SDL_FRect& r);
    void popClip();

private:
    void radial(const Sprite& s, const SDL_FRect& dst, eng::Color tint, const FillSpec& fill);
    SDL_Renderer* r_;
    SDL_Rect clips_[32];
    int clipDepth_ = 0;
};

SDL_Color toSdl(eng::Color c);

}  // namespace plat::sdl
