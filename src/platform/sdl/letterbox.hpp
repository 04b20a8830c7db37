#pragma once
#include "engine/math.hpp"

namespace plat::sdl {

// The game is laid out on a fixed portrait page; a window of any shape shows the whole page
// as large as fits, centred, with bars on the two spare sides.
inline constexpr float kLayoutWidth = 1080;
inline constexpr float kLayoutHeight = 1920;

struct Letterbox {
    float scale = 1;        // drawable pixels per layout unit
    float offsetX = 0, offsetY = 0;  // drawable pixels of the page's top-left corner
    int pixelWidth = 0, pixelHeight = 0;  // the drawable

    static Letterbox fit(int drawableW, int drawableH, float layoutW = kLayoutWidth, float layoutH = kLayoutHeight);

    eng::Vec2 toLayout(float px, float py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
    eng::Vec2 toPixels(eng::Vec2 l) const { return {offsetX + l.x * scale, offsetY + l.y * scale}; }
};

inline Letterbox Letterbox::fit(int w, int h, float lw, float lh) {
    Letterbox b;
    b.pixelWidth = w;
    b.pixelHeight = h;
    if (w <= 0 || h <= 0) return b;
    float sx = w / lw, sy = h / lh;
    b.scale = sx < sy ? sx : sy;
    b.offsetX = (w - lw * b.scale) / 2;
    b.offsetY = (h - lh * b.scale) / 2;
    return b;
}

}  // namespace plat::sdl
