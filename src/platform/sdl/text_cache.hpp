#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/texture.hpp"

struct SDL_Renderer;

namespace plat::sdl {

// Rendered text runs, white on clear, tinted when drawn (so a colour tween renders nothing
// new). Runs not drawn for a while are dropped at the end of a frame.
class TextCache {
public:
    TextCache(SDL_Renderer* renderer, FontCache& fonts) : renderer_(renderer), fonts_(fonts) {}

    Sprite get(const std::string& utf8, int pixelSize, bool bold, bool italic);
    // Drops runs unused for `keepFrames` frames.
    void endFrame(int keepFrames = 120);
    size_t size() const { return entries_.size(); }
    FontCache& fonts() { return fonts_; }

private:
    struct Entry {
        TexturePtr texture;
        int w = 0, h = 0;
        std::uint64_t id = 0;
        std::int64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    FontCache& fonts_;
    std::unordered_map<std::string, Entry> entries_;
    std::int64_t frame_ = 0;
};

}  // namespace plat::sdl
