/*
 * Scales part of a picture in software, uploads the result and keeps it under the source's id, the
 * part and the target size. Each get() stamps its entry with the current frame number; endFrame(),
 * called once a frame, advances that number and uses the stamps to decide what to drop. bytes_
 * must change with every entry added or erased, as the budget rests on it.
 */
#include "platform/sdl/scaled_textures.hpp"

#include <algorithm>
#include <vector>

namespace plat::sdl {
namespace {
// A screen's worth of pictures many times over; an animated size makes one per frame.
constexpr size_t kBudgetBytes = 96u << 20;
constexpr std::int64_t kKeepFrames = 120;
}  // namespace

size_t ScaledTextures::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<std::uint64_t>{}(k.id);
    for (int v : {k.x, k.y, k.pw, k.ph, k.w, k.h}) h = h * 1000003u ^ static_cast<size_t>(v);
    return h;
}

Sprite ScaledTextures::get(const Sprite& s, const SDL_Rect& partIn, int w, int h) {
    if (!s.pixels || w <= 0 || h <= 0) return {};
    // An empty part and the full rectangle given outright end up with the same key.
    SDL_Rect part = partIn.w > 0 && partIn.h > 0 ? partIn : SDL_Rect{0, 0, s.pixels->w, s.pixels->h};
    const Key key{s.id, part.x, part.y, part.w, part.h, w, h};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // The source's own pixel format is used because SDL_SoftStretchLinear does not convert
        // between formats.
        SurfacePtr scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, s.pixels->format->format));
        if (!scaled || SDL_SoftStretchLinear(s.pixels, &part, scaled.get(), nullptr) != 0) return {};
        Entry e;
        e.texture.reset(SDL_CreateTextureFromSurface(renderer_, scaled.get()));
        if (!e.texture) return {};
        e.id = newTextureId();
        // Four bytes a pixel: 256 x 128 counts as 131072. The cast comes first so that the product
        // is worked out in size_t.
        e.bytes = static_cast<size_t>(w) * h * 4;
        bytes_ += e.bytes;
        it = entries_.emplace(key, std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return {it->second.texture.get(), w, h, s.opaque, it->second.id};
}

void ScaledTextures::endFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();)
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            bytes_ -= it->second.bytes;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    if (bytes_ <= kBudgetBytes) return;
    // Over the budget: the least recently drawn go first, never one of this frame.
    std::vector<std::pair<std::int64_t, Key>> byAge;
    for (const auto& [k, e] : entries_) byAge.push_back({e.lastUsed, k});
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, k] : byAge) {
        // The counter has already moved on, so entries of the frame just ended carry frame_ - 1.
        // The list is sorted, so everything after the first of them is as recent, and the budget
        // may stay exceeded.
        if (bytes_ <= kBudgetBytes || used >= frame_ - 1) break;
        auto it = entries_.find(k);
        bytes_ -= it->second.bytes;
        entries_.erase(it);
    }
}

}  // namespace plat::sdl
