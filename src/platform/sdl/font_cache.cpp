/*
 * Opens font faces through SDL_ttf on first request and keeps them until the cache is destroyed,
 * which must happen before TTF_Quit. Measuring goes through font as well, so it can open a face or
 * throw.
 */
#include "platform/sdl/font_cache.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

#include "platform/sdl/sdl_error.hpp"

namespace plat::sdl {

std::filesystem::path FontCache::defaultFontDir() {
    // A variable set to empty text counts as unset.
    if (const char* d = std::getenv("FLIPSTEAD_FONT_DIR"); d && *d) return d;
    return "/usr/share/fonts/truetype/dejavu";
}

FontCache::FontCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

FontCache::~FontCache() {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

// The cache keeps ownership; callers must not close the face.
TTF_Font* FontCache::font(int px, bool bold, bool italic) {
    // Clamped before the key is built, so sizes 0 and 1 share one entry.
    px = std::clamp(px, 1, 512);
    auto key = std::make_tuple(px, bold, italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const char* file = bold ? (italic ? "DejaVuSans-BoldOblique.ttf" : "DejaVuSans-Bold.ttf")
                            : (italic ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf");
    std::string path = (dir_ / file).string();
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    // Nothing is stored on failure, so a later call tries again.
    if (!f) throw SdlError("cannot open font " + path);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_.emplace(key, f);
    return f;
}

int FontCache::width(const std::string& utf8, int px, bool bold, bool italic) {
    if (utf8.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font(px, bold, italic), utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

int FontCache::lineSkip(int px, bool bold, bool italic) { return TTF_FontLineSkip(font(px, bold, italic)); }

}  // namespace plat::sdl
