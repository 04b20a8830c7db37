#pragma once
#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "platform/sdl/texture.hpp"

namespace plat::sdl {

// Pictures scaled to the sizes they are drawn at, each made once and then copied pixel for
// pixel. The scaling is SDL's own smooth one, so the pixels are those SDL would blend or copy
// when stretching the picture itself.
class ScaledTextures {
public:
    explicit ScaledTextures(SDL_Renderer* r) : renderer_(r) {}

    // `part` of the sprite (whole when empty) at w x h; an empty sprite when the sprite keeps
    // no pixels or they cannot be scaled.
    Sprite get(const Sprite& s, const SDL_Rect& part, int w, int h);
    // Sizes unused for a while go, and the oldest while they take more than the budget.
    void endFrame();
    size_t size() const { return entries_.size(); }

private:
    struct Key {
        std::uint64_t id;
        int x, y, pw, ph, w, h;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        TexturePtr texture;
        std::uint64_t id = 0;
        std::int64_t lastUsed = 0;
        size_t bytes = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::int64_t frame_ = 0;
    size_t bytes_ = 0;
};

}  // namespace plat::sdl
