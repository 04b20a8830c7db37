/*
 * Turns fills, pictures and clips into a list of draw commands, then draws that list only where
 * asked. begin must come before the drawing calls, as it names the record and the screen. Each
 * primitive works out its pixel bounds and ends in add, which attaches the clip in force and drops
 * what cannot show. replay later runs the commands in recorded order for each area, skipping those
 * whose bounds miss it. Commands refer to textures rather than holding pixels, so the textures
 * must still exist at replay.
 */
#include "platform/sdl/painter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/gray_ramp.hpp"

namespace plat::sdl {

SDL_Color toSdl(eng::Color c) {
    // Values outside 0 to 1 are clamped before rounding; 0.5 becomes 128.
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

namespace {

// Rounds outward so partly covered pixels count: x 10.2 and width 5.5 span 10 to 16, or 9 to 17
// with grow 1.
SDL_Rect outerRect(const SDL_FRect& r, int grow) {
    int x0 = static_cast<int>(std::floor(r.x)) - grow, y0 = static_cast<int>(std::floor(r.y)) - grow;
    int x1 = static_cast<int>(std::ceil(r.x + r.w)) + grow, y1 = static_cast<int>(std::ceil(r.y + r.h)) + grow;
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect inside(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    return SDL_IntersectRect(&a, &b, &out) ? out : SDL_Rect{a.x, a.y, 0, 0};
}

}  // namespace

void Painter::begin(FrameRecord& into, const SDL_Rect& screen) {
    rec_ = &into;
    screen_ = screen;
    // A clip left pushed in the last frame must not limit this one.
    clips_.clear();
}

void Painter::add(DrawCommand c) {
    c.clip = clip();
    // Only the bounds are trimmed. dst stays whole, so a half-hidden picture keeps its scale and
    // is cut by the clip at replay.
    c.bounds = inside(c.bounds, c.clip);
    if (rec_ && c.bounds.w > 0 && c.bounds.h > 0) rec_->add(c);
}

void Painter::rect(const SDL_FRect& dst, eng::Color c) {
    SDL_Color k = toSdl(c);
    if (k.a == 0 || dst.w <= 0 || dst.h <= 0) return;
    DrawCommand d;
    d.kind = DrawCommand::Fill;
    // Opaque fills need no blending, which software drawing does far faster.
    d.blend = k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    d.color = k;
    d.dst = dst;
    d.bounds = outerRect(dst, 1);
    add(d);
}

void Painter::copy(const Sprite& s, const SDL_Rect* part, const SDL_FRect& dstIn, SDL_Color k, SDL_BlendMode blend, int flip) {
    DrawCommand d;
    d.kind = DrawCommand::Copy;
    d.blend = blend;
    d.color = k;
    d.flip = static_cast<std::uint8_t>(flip);
    d.texture = s.texture;
    d.textureId = s.id;
    if (part) d.part = *part;
    d.dst = dstIn;
    const int partW = part ? part->w : s.width, partH = part ? part->h : s.height;
    // Whole pixels, as the software renderer places a copy.
    const SDL_Rect at{static_cast<int>(dstIn.x), static_cast<int>(dstIn.y), static_cast<int>(dstIn.w), static_cast<int>(dstIn.h)};
    // The casts cut fractions off, so a picture less than one pixel wide or high is not drawn.
    if (at.w <= 0 || at.h <= 0) return;
    bool exact = at.w == partW && at.h == partH;
    // Flipped pictures skip the scaled cache and are stretched by SDL at replay.
    if (!exact && !flip)
        if (Sprite z = scaled_.get(s, part ? *part : SDL_Rect{0, 0, 0, 0}, at.w, at.h)) {
            d.texture = z.texture;
            d.textureId = z.id;
            // The scaled texture holds just the requested part, so all of it is copied.
            d.part = {};
            exact = true;
        }
    // Snaps to the size the texture was made for: x 10.6 and width 40.9 become 10 and 40. The
    // bounds then need no spare pixel.
    if (exact) d.dst = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.w), static_cast<float>(at.h)};
    d.bounds = outerRect(d.dst, exact ? 0 : 1);
    add(d);
}

void Painter::image(const Sprite& s, const SDL_FRect& dst, eng::Color tint, bool flipX, bool flipY) {
    if (!s) return rect(dst, tint);
    SDL_Color k = toSdl(tint);
    if (k.a == 0 || dst.w <= 0 || dst.h <= 0) return;
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    copy(s, nullptr, dst, k, s.opaque && k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, flip);
}

void Painter::triangles(const Sprite& s, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
    if (v.empty() || idx.empty() || !rec_) return;
    DrawCommand d;
    d.kind = DrawCommand::Geometry;
    d.texture = s.texture;
    d.textureId = s.id;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const auto& p : v) {
        x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
    }
    d.bounds = outerRect({x0, y0, x1 - x0, y1 - y0}, 1);
    // Indices stay relative to this command's own first vertex, because replay offsets the vertex
    // pointer by firstVertex.
    d.firstVertex = static_cast<std::uint32_t>(rec_->vertices.size());
    d.vertices = static_cast<std::uint32_t>(v.size());
    d.firstIndex = static_cast<std::uint32_t>(rec_->indices.size());
    d.indices = static_cast<std::uint32_t>(idx.size());
    rec_->vertices.insert(rec_->vertices.end(), v.begin(), v.end());
    rec_->indices.insert(rec_->indices.end(), idx.begin(), idx.end());
    const size_t before = rec_->commands.size();
    add(d);
    // The vertices went in before add could judge the clip, so a dropped command takes its data
    // back out.
    if (rec_->commands.size() == before) {  // clipped away
        rec_->vertices.resize(d.firstVertex);
        rec_->indices.resize(d.firstIndex);
    }
}

void Painter::grayscale(const SDL_Rect& area, float rampOffset) {
    DrawCommand d;
    d.kind = DrawCommand::Gray;
    d.blend = SDL_BLENDMODE_NONE;
    // The command's place in the list matters: it changes what earlier commands drew, and later
    // ones keep their colours.
    d.bounds = area;
    d.rampOffset = rampOffset;
    clips_.push_back(screen_);  // the effect is not limited by an item's clip
    add(d);
    clips_.pop_back();
}

void Painter::filled(const Sprite& s, const SDL_FRect& dst, eng::Color tint, const FillSpec& f) {
    float a = std::clamp(f.amount, 0.f, 1.f);
    if (f.method == FillSpec::None || a >= 1) return image(s, dst, tint);
    if (a <= 0) return;
    if (f.method == FillSpec::Horizontal || f.method == FillSpec::Vertical) {
        // Crop picture and rectangle alike; which end stays depends on the origin.
        SDL_FRect d = dst;
        float srcW = static_cast<float>(s.width), srcH = static_cast<float>(s.height);
        float sx = 0, sy = 0, sw = srcW, sh = srcH;
        if (f.method == FillSpec::Horizontal) {
            d.w = dst.w * a;
            sw = srcW * a;
            // With x 100, width 200 and amount 0.25, the right-hand origin leaves 50 pixels from x
            // 250; a 64-pixel picture then shows its columns 48 to 64.
            if (f.origin == 1) {
                d.x = dst.x + dst.w - d.w;
                sx = srcW - sw;
            }
        } else {
            d.h = dst.h * a;
            sh = srcH * a;
            if (f.origin == 0) {  // from the bottom up
                d.y = dst.y + dst.h - d.h;
                sy = srcH - sh;
            }
        }
        if (!s) return rect(d, tint);
        SDL_Color k = toSdl(tint);
        // Source rectangles are whole pixels; a float rectangle through geometry keeps the
        // exact cut, so small pictures stretched over long bars do not jump. The vertices
        // carry the tint.
        const float u0 = sx / srcW, v0 = sy / srcH, u1 = (sx + sw) / srcW, v1 = (sy + sh) / srcH;
        // Corners run clockwise from the top left, and the two triangles share the diagonal from
        // corner 0 to corner 2.
        triangles(s, {{{d.x, d.y}, k, {u0, v0}}, {{d.x + d.w, d.y}, k, {u1, v0}},
                      {{d.x + d.w, d.y + d.h}, k, {u1, v1}}, {{d.x, d.y + d.h}, k, {u0, v1}}},
                  {0, 1, 2, 0, 2, 3});
        return;
    }
    radial(s, dst, tint, f);
}

namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from c (inside or on the rectangle) leaves it.
SDL_FPoint exitPoint(SDL_FPoint c, float angle, const SDL_FRect& r) {
    float dx = std::cos(angle), dy = std::sin(angle);
    float t = 1e30f;
    // Only sides the ray heads towards count, and the nearest wins. The small threshold avoids
    // dividing by almost zero when the ray runs along a side.
    if (dx > 1e-6f) t = std::min(t, (r.x + r.w - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.y + r.h - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
    // No side was reached, so the ray stays at its start.
    if (t > 1e29f) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}

float angleOf(SDL_FPoint c, SDL_FPoint p) { return std::atan2(p.y - c.y, p.x - c.x); }

}  // namespace

void Painter::radial(const Sprite& s, const SDL_FRect& d, eng::Color tint, const FillSpec& f) {
    // Angles in screen space (y down), so a growing angle turns clockwise on screen.
    float start = 0, span = 0;
    SDL_FPoint c{};
    // The second modulo brings negative origins into range: -1 becomes 3.
    int o = ((f.origin % 4) + 4) % 4;
    if (f.method == FillSpec::Radial360) {
        c = {d.x + d.w / 2, d.y + d.h / 2};
        // Origin 0 starts at 90 degrees, straight down on screen; 1 gives 0 (right), 2 gives -90
        // (up) and 3 gives -180 (left).
        start = 90.f - 90.f * o;
        span = 360;
    } else if (f.method == FillSpec::Radial180) {
        const SDL_FPoint centres[4] = {{d.x + d.w / 2, d.y + d.h}, {d.x, d.y + d.h / 2}, {d.x + d.w / 2, d.y}, {d.x + d.w, d.y + d.h / 2}};
        c = centres[o];
        // The centre sits mid-side. For origin 0, the bottom, the sweep runs from 180 (left)
        // through 270 (up) to 360 (right).
        start = 180.f + 90.f * o;
        span = 180;
    } else {
        const SDL_FPoint corners[4] = {{d.x, d.y + d.h}, {d.x, d.y}, {d.x + d.w, d.y}, {d.x + d.w, d.y + d.h}};
        c = corners[o];
        // The centre is a corner. For origin 0, bottom-left, the sweep turns from 270 (up) to 360
        // (right).
        start = 270.f + 90.f * o;
        span = 90;
    }
    float sweep = span * std::clamp(f.amount, 0.f, 1.f);
    // Counterclockwise begins at the far end and turns back: Radial90 with origin 0 and amount 0.5
    // goes from 360 to 315.
    if (!f.clockwise) {
        start += span;
        sweep = -sweep;
    }
    float a0 = start * kPi / 180.f, a1 = (start + sweep) * kPi / 180.f;

    // The outline is a fan: the centre, the starting edge point, the corners passed, then the
    // ending edge point.
    std::vector<SDL_FPoint> pts{c, exitPoint(c, a0, d)};
    // Corners strictly inside the sweep, in sweep order.
    const SDL_FPoint corners[4] = {{d.x, d.y}, {d.x + d.w, d.y}, {d.x + d.w, d.y + d.h}, {d.x, d.y + d.h}};
    std::vector<std::pair<float, SDL_FPoint>> inside;
    for (auto k : corners) {
        // A corner that is itself the centre has no direction from it.
        if (std::fabs(k.x - c.x) < 1e-3f && std::fabs(k.y - c.y) < 1e-3f) continue;
        float rel = angleOf(c, k) - a0;
        if (sweep < 0) rel = -rel;
        // Brings the turn from the start into 0 to 360 degrees. On a square with Radial360, origin
        // 0, clockwise, the bottom-left corner is at 45, top-left 135, top-right 225 and
        // bottom-right 315, so amount 0.5 keeps the first two.
        rel = std::fmod(rel, 2 * kPi);
        if (rel < 0) rel += 2 * kPi;
        // The margin leaves out corners that coincide with the edge points at either end, which
        // would add empty triangles.
        if (rel > 1e-4f && rel < std::fabs(a1 - a0) - 1e-4f) inside.push_back({rel, k});
    }
    std::sort(inside.begin(), inside.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [rel, k] : inside) pts.push_back(k);
    pts.push_back(exitPoint(c, a1, d));

    SDL_Color k = toSdl(tint);
    std::vector<SDL_Vertex> v;
    v.reserve(pts.size());
    // Texture coordinates come from the position in the full rectangle, so the picture stays put
    // while the fill uncovers it.
    for (auto p : pts) v.push_back({p, k, {(p.x - d.x) / d.w, (p.y - d.y) / d.h}});
    std::vector<int> idx;
    // Five points give triangles 0-1-2, 0-2-3 and 0-3-4.
    for (size_t i = 1; i + 1 < v.size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
    triangles(s, v, idx);
}

void Painter::sliced(const Sprite& s, const SDL_FRect& d, eng::Color tint, const SDL_Rect& b, float bs) {
    if (!s || (b.x == 0 && b.y == 0 && b.w == 0 && b.h == 0)) return image(s, d, tint);
    SDL_Color k = toSdl(tint);
    if (k.a == 0) return;
    // b: left, top, right, bottom borders in picture pixels.
    float l = b.x * bs, t = b.y * bs, r = b.w * bs, btm = b.h * bs;
    // Borders wider than the rectangle shrink together.
    if (l + r > d.w && l + r > 0) {
        // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, keeping their proportion.
        float k2 = d.w / (l + r);
        l *= k2;
        r *= k2;
    }
    if (t + btm > d.h && t + btm > 0) {
        float k2 = d.h / (t + btm);
        t *= k2;
        btm *= k2;
    }
    // Matching cut lines in picture and target: a width of 64 with borders 10 and 12 is cut at 0,
    // 10, 52 and 64.
    const int sxs[4] = {0, b.x, s.width - b.w, s.width};
    const int sys[4] = {0, b.y, s.height - b.h, s.height};
    const float dxs[4] = {d.x, d.x + l, d.x + d.w - r, d.x + d.w};
    const float dys[4] = {d.y, d.y + t, d.y + d.h - btm, d.y + d.h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            SDL_Rect src{sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j]};
            SDL_FRect dst{dxs[i], dys[j], dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]};
            // A zero border gives an empty row or column of cells, which is skipped.
            if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) copy(s, &src, dst, k, SDL_BLENDMODE_BLEND);
        }
}

void Painter::pushClip(const SDL_FRect& rf) {
    SDL_Rect r = outerRect(rf, 0);
    // Each stored clip already lies within those below it, so intersecting with the top one is
    // enough.
    if (!clips_.empty()) r = inside(clips_.back(), r);
    clips_.push_back(r);
}

void Painter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void Painter::replay(const FrameRecord& f, const std::vector<SDL_Rect>& areas, eng::Color background) {
    const SDL_Color bg = toSdl(background);
    for (const SDL_Rect& area : areas) {
        SDL_RenderSetClipRect(r_, &area);
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, bg.a);
        // Without blending, the background replaces the old pixels, so translucent drawing does
        // not build up over the last frame.
        SDL_RenderFillRect(r_, &area);
        for (const DrawCommand& c : f.commands) {
            SDL_Rect in, clip;
            // Both the command's own clip and the area must hold, so nothing outside the area is
            // touched.
            if (!SDL_IntersectRect(&c.bounds, &area, &in) || !SDL_IntersectRect(&c.clip, &area, &clip)) continue;
            SDL_RenderSetClipRect(r_, &clip);
            switch (c.kind) {
                case DrawCommand::Fill:
                    SDL_SetRenderDrawBlendMode(r_, c.blend);
                    SDL_SetRenderDrawColor(r_, c.color.r, c.color.g, c.color.b, c.color.a);
                    SDL_RenderFillRectF(r_, &c.dst);
                    break;
                case DrawCommand::Copy: {
                    // Tint, alpha and blend mode are state of the texture, which other commands
                    // may share, so each copy sets them again.
                    SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                    SDL_SetTextureAlphaMod(c.texture, c.color.a);
                    SDL_SetTextureBlendMode(c.texture, c.blend);
                    // Width 0 stands for the whole picture.
                    const SDL_Rect* part = c.part.w > 0 ? &c.part : nullptr;
                    if (c.flip) SDL_RenderCopyExF(r_, c.texture, part, &c.dst, 0, nullptr, static_cast<SDL_RendererFlip>(c.flip));
                    else SDL_RenderCopyF(r_, c.texture, part, &c.dst);
                    break;
                }
                case DrawCommand::Geometry:
                    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
                    if (c.texture) {
                        // An earlier copy may have left its tint on this texture; the vertices
                        // already carry the colour.
                        SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                        SDL_SetTextureAlphaMod(c.texture, 255);
                        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                    }
                    SDL_RenderGeometry(r_, c.texture, f.vertices.data() + c.firstVertex, static_cast<int>(c.vertices),
                                       f.indices.data() + c.firstIndex, static_cast<int>(c.indices));
                    break;
                // Only the part inside this area is converted; pixels beyond it were not redrawn
                // and must not go through the ramp twice.
                case DrawCommand::Gray: drawGray(c, in); break;
            }
        }
    }
    // The renderer keeps its clip between calls, so it is lifted for whoever draws next.
    SDL_RenderSetClipRect(r_, nullptr);
}

void Painter::drawGray(const DrawCommand& c, const SDL_Rect& area) {
    grayPixels_.resize(static_cast<size_t>(area.w) * area.h * 4);
    // Reads back what the commands before this one have drawn; on failure the area keeps its
    // colours.
    if (SDL_RenderReadPixels(r_, &area, SDL_PIXELFORMAT_RGBA32, grayPixels_.data(), area.w * 4) != 0) return;
    applyGrayRamp(grayPixels_.data(), area.w * area.h, c.rampOffset);
    // The texture only grows, each side on its own: 100x50 followed by 40x80 makes it 100x80.
    // Smaller areas use its top-left corner.
    if (!grayTexture_ || grayW_ < area.w || grayH_ < area.h) {
        grayW_ = std::max(grayW_, area.w);
        grayH_ = std::max(grayH_, area.h);
        grayTexture_.reset(SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, grayW_, grayH_));
        if (!grayTexture_) return;
        // The gray pixels replace those on screen instead of blending with them.
        SDL_SetTextureBlendMode(grayTexture_.get(), SDL_BLENDMODE_NONE);
    }
    SDL_Rect src{0, 0, area.w, area.h};
    SDL_UpdateTexture(grayTexture_.get(), &src, grayPixels_.data(), area.w * 4);
    SDL_RenderCopy(r_, grayTexture_.get(), &src, &area);
}

}  // namespace plat::sdl
