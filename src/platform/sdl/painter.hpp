#pragma once
#include <SDL.h>

#include <vector>

#include "engine/math.hpp"
#include "platform/sdl/frame_record.hpp"
#include "platform/sdl/scaled_textures.hpp"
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

// Drawing primitives in drawable pixels on one SDL renderer. A frame is recorded first and
// drawn by replay, where it differs from the frame before. Pictures drawn at another size
// than their own are scaled once for that size and copied from then on.
class Painter {
public:
    explicit Painter(SDL_Renderer* r) : r_(r), scaled_(r) {}
    SDL_Renderer* renderer() const { return r_; }

    // Starts a frame over `screen`: the calls below add to `into`.
    void begin(FrameRecord& into, const SDL_Rect& screen);
    void rect(const SDL_FRect& dst, eng::Color c);
    // A picture stretched over dst (or a plain rectangle when the sprite is empty), tinted.
    void image(const Sprite& s, const SDL_FRect& dst, eng::Color tint, bool flipX = false, bool flipY = false);
    // The part of it a fill amount shows.
    void filled(const Sprite& s, const SDL_FRect& dst, eng::Color tint, const FillSpec& fill);
    // A picture cut in nine: corners keep their size (`border` in picture pixels, scaled by
    // `borderScale`), edges and centre stretch.
    void sliced(const Sprite& s, const SDL_FRect& dst, eng::Color tint, const SDL_Rect& border, float borderScale);
    // Blended triangles, textured when the sprite has a texture, tinted by their vertices.
    void triangles(const Sprite& s, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx);
    // What is drawn so far inside `area` through the grayscale ramp.
    void grayscale(const SDL_Rect& area, float rampOffset);

    // Limits drawing to a rectangle (intersected with the one in force); pop restores it.
    void pushClip(const SDL_FRect& r);
    void popClip();

    // Draws a recorded frame inside `areas` only, over `background`.
    void replay(const FrameRecord& f, const std::vector<SDL_Rect>& areas, eng::Color background);
    // Scaled pictures not drawn for a while are dropped.
    void endFrame() { scaled_.endFrame(); }
    size_t scaledPictures() const { return scaled_.size(); }

private:
    void radial(const Sprite& s, const SDL_FRect& dst, eng::Color tint, const FillSpec& fill);
    void copy(const Sprite& s, const SDL_Rect* part, const SDL_FRect& dst, SDL_Color tint, SDL_BlendMode blend, int flip = 0);
    void add(DrawCommand c);
    SDL_Rect clip() const { return clips_.empty() ? screen_ : clips_.back(); }
    void drawGray(const DrawCommand& c, const SDL_Rect& inside);

    SDL_Renderer* r_;
    ScaledTextures scaled_;
    FrameRecord* rec_ = nullptr;
    SDL_Rect screen_{};
    std::vector<SDL_Rect> clips_;
    TexturePtr grayTexture_;
    int grayW_ = 0, grayH_ = 0;
    std::vector<unsigned char> grayPixels_;
};

SDL_Color toSdl(eng::Color c);

}  // namespace plat::sdl
