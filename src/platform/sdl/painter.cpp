#include "platform/sdl/painter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plat::sdl {

SDL_Color toSdl(eng::Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void Painter::clear(eng::Color c) {
    SDL_Color k = toSdl(c);
    SDL_SetRenderDrawColor(r_, k.r, k.g, k.b, k.a);
    SDL_RenderClear(r_);
}

void Painter::rect(const SDL_FRect& dst, eng::Color c) {
    SDL_Color k = toSdl(c);
    if (k.a == 0 || dst.w <= 0 || dst.h <= 0) return;
    // Opaque fills need no blending, which software drawing does far faster.
    SDL_SetRenderDrawBlendMode(r_, k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, k.r, k.g, k.b, k.a);
    SDL_RenderFillRectF(r_, &dst);
}

void Painter::image(const Sprite& s, const SDL_FRect& dst, eng::Color tint, bool flipX, bool flipY) {
    if (!s) return rect(dst, tint);
    SDL_Color k = toSdl(tint);
    if (k.a == 0 || dst.w <= 0 || dst.h <= 0) return;
    SDL_SetTextureColorMod(s.texture, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(s.texture, k.a);
    SDL_SetTextureBlendMode(s.texture, s.opaque && k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip) SDL_RenderCopyExF(r_, s.texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else SDL_RenderCopyF(r_, s.texture, nullptr, &dst);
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
        SDL_SetTextureColorMod(s.texture, 255, 255, 255);  // the vertices carry the tint
        SDL_SetTextureAlphaMod(s.texture, 255);
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
        // Source rectangles are whole pixels; a float rectangle through geometry keeps the
        // exact cut, so small pictures stretched over long bars do not jump.
        const float u0 = sx / srcW, v0 = sy / srcH, u1 = (sx + sw) / srcW, v1 = (sy + sh) / srcH;
        SDL_Vertex v[4] = {
            {{d.x, d.y}, k, {u0, v0}}, {{d.x + d.w, d.y}, k, {u1, v0}},
            {{d.x + d.w, d.y + d.h}, k, {u1, v1}}, {{d.x, d.y + d.h}, k, {u0, v1}},
        };
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r_, s.texture, v, 4, idx, 6);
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
    if (dx > 1e-6f) t = std::min(t, (r.x + r.w - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.y + r.h - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
    if (t > 1e29f) t = 0;
    return {c.x + dx * t, c.y + dy * t};
}

float angleOf(SDL_FPoint c, SDL_FPoint p) { return std::atan2(p.y - c.y, p.x - c.x); }

}  // namespace

void Painter::radial(const Sprite& s, const SDL_FRect& d, eng::Color tint, const FillSpec& f) {
    // Angles in screen space (y down), so a growing angle turns clockwise on screen.
    float start = 0, span = 0;
    SDL_FPoint c{};
    int o = ((f.origin % 4) + 4) % 4;
    if (f.method == FillSpec::Radial360) {
        c = {d.x + d.w / 2, d.y + d.h / 2};
        start = 90.f - 90.f * o;
        span = 360;
    } else if (f.method == FillSpec::Radial180) {
        const SDL_FPoint centres[4] = {{d.x + d.w / 2, d.y + d.h}, {d.x, d.y + d.h / 2}, {d.x + d.w / 2, d.y}, {d.x + d.w, d.y + d.h / 2}};
        c = centres[o];
        start = 180.f + 90.f * o;
        span = 180;
    } else {
        const SDL_FPoint corners[4] = {{d.x, d.y + d.h}, {d.x, d.y}, {d.x + d.w, d.y}, {d.x + d.w, d.y + d.h}};
        c = corners[o];
        start = 270.f + 90.f * o;
        span = 90;
    }
    float sweep = span * std::clamp(f.amount, 0.f, 1.f);
    if (!f.clockwise) {
        start += span;
        sweep = -sweep;
    }
    float a0 = start * kPi / 180.f, a1 = (start + sweep) * kPi / 180.f;

    std::vector<SDL_FPoint> pts{c, exitPoint(c, a0, d)};
    // Corners strictly inside the sweep, in sweep order.
    const SDL_FPoint corners[4] = {{d.x, d.y}, {d.x + d.w, d.y}, {d.x + d.w, d.y + d.h}, {d.x, d.y + d.h}};
    std::vector<std::pair<float, SDL_FPoint>> inside;
    for (auto k : corners) {
        if (std::fabs(k.x - c.x) < 1e-3f && std::fabs(k.y - c.y) < 1e-3f) continue;
        float rel = angleOf(c, k) - a0;
        if (sweep < 0) rel = -rel;
        rel = std::fmod(rel, 2 * kPi);
        if (rel < 0) rel += 2 * kPi;
        if (rel > 1e-4f && rel < std::fabs(a1 - a0) - 1e-4f) inside.push_back({rel, k});
    }
    std::sort(inside.begin(), inside.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [rel, k] : inside) pts.push_back(k);
    pts.push_back(exitPoint(c, a1, d));

    SDL_Color k = toSdl(tint);
    std::vector<SDL_Vertex> v;
    v.reserve(pts.size());
    for (auto p : pts) v.push_back({p, k, {(p.x - d.x) / d.w, (p.y - d.y) / d.h}});
    std::vector<int> idx;
    for (size_t i = 1; i + 1 < v.size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
    if (s) {
        SDL_SetTextureColorMod(s.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(s.texture, 255);
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(r_, s ? s.texture : nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

void Painter::sliced(const Sprite& s, const SDL_FRect& d, eng::Color tint, const SDL_Rect& b, float bs) {
    if (!s || (b.x == 0 && b.y == 0 && b.w == 0 && b.h == 0)) return image(s, d, tint);
    SDL_Color k = toSdl(tint);
    if (k.a == 0) return;
    SDL_SetTextureColorMod(s.texture, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(s.texture, k.a);
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    // b: left, top, right, bottom borders in picture pixels.
    float l = b.x * bs, t = b.y * bs, r = b.w * bs, btm = b.h * bs;
    // Borders wider than the rectangle shrink together.
    if (l + r > d.w && l + r > 0) {
        float k2 = d.w / (l + r);
        l *= k2;
        r *= k2;
    }
    if (t + btm > d.h && t + btm > 0) {
        float k2 = d.h / (t + btm);
        t *= k2;
        btm *= k2;
    }
    const int sxs[4] = {0, b.x, s.width - b.w, s.width};
    const int sys[4] = {0, b.y, s.height - b.h, s.height};
    const float dxs[4] = {d.x, d.x + l, d.x + d.w - r, d.x + d.w};
    const float dys[4] = {d.y, d.y + t, d.y + d.h - btm, d.y + d.h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            SDL_Rect src{sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j]};
            SDL_FRect dst{dxs[i], dys[j], dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]};
            if (src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0) SDL_RenderCopyF(r_, s.texture, &src, &dst);
        }
}

void Painter::pushClip(const SDL_FRect& rf) {
    SDL_Rect r{static_cast<int>(std::floor(rf.x)), static_cast<int>(std::floor(rf.y)),
               static_cast<int>(std::ceil(rf.x + rf.w) - std::floor(rf.x)), static_cast<int>(std::ceil(rf.y + rf.h) - std::floor(rf.y))};
    if (clipDepth_ > 0) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&clips_[clipDepth_ - 1], &r, &out)) out = {r.x, r.y, 0, 0};
        r = out;
    }
    if (clipDepth_ < 32) clips_[clipDepth_] = r;
    ++clipDepth_;
    // A zero-size clip means "none" to SDL; keep one pixel off-screen instead.
    SDL_Rect use = r.w > 0 && r.h > 0 ? r : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(r_, &use);
}

void Painter::popClip() {
    if (clipDepth_ == 0) return;
    --clipDepth_;
    if (clipDepth_ == 0) SDL_RenderSetClipRect(r_, nullptr);
    else {
        SDL_Rect r = clips_[std::min(clipDepth_, 32) - 1];
        SDL_Rect use = r.w > 0 && r.h > 0 ? r : SDL_Rect{-2, -2, 1, 1};
        SDL_RenderSetClipRect(r_, &use);
    }
}

}  // namespace plat::sdl
