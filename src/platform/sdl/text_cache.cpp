/*
 * Renders each text once per size and style, keeps it as a texture and stamps it with the frame it
 * was last asked for. endFrame() advances the frame count and clears out old entries.
 */
#include "platform/sdl/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

namespace plat::sdl {

Sprite TextCache::get(const std::string& utf8, int px, bool bold, bool italic) {
    if (utf8.empty()) return {};
    // Size and style come before the bar, as in "24b-|Hi", so no text can be confused with them.
    std::string key = std::to_string(px) + (bold ? "b" : "-") + (italic ? "i" : "-") + '|' + utf8;
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(fonts_.font(px, bold, italic), utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return {};
        SurfacePtr owned(s);
        Entry e;
        e.texture.reset(SDL_CreateTextureFromSurface(renderer_, s));
        if (!e.texture) return {};
        SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
        e.w = s->w;
        e.h = s->h;
        e.id = newTextureId();
        it = entries_.emplace(std::move(key), std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return {it->second.texture.get(), it->second.w, it->second.h, false, it->second.id};
}

void TextCache::endFrame(int keepFrames) {
    ++frame_;
    // Sweeping only every 30th frame saves work; an expired run may therefore stay up to 29 frames
    // longer.
    if (frame_ % 30 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();)
        if (frame_ - it->second.lastUsed > keepFrames) it = entries_.erase(it);
        else ++it;
}

}  // namespace plat::sdl
