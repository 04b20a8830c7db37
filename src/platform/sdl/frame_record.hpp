#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace plat::sdl {

// One drawing step of a frame, in drawable pixels, with everything that decides its pixels.
struct DrawCommand {
    enum Kind : std::uint8_t { Fill, Copy, Geometry, Gray } kind = Fill;
    std::uint8_t flip = 0;  // SDL_RendererFlip of a copy
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect clip{};    // drawing stays inside
    SDL_Rect bounds{};  // every pixel it may change (inside the clip)
    SDL_Color color{255, 255, 255, 255};  // fill colour, or the tint of a copy
    SDL_Texture* texture = nullptr;  // of a copy or geometry (geometry may have none)
    std::uint64_t textureId = 0;
    SDL_Rect part{};    // of the texture a copy takes (whole when empty)
    SDL_FRect dst{};    // of a fill or a copy
    float rampOffset = 0;  // of the grayscale effect over `bounds`
    std::uint32_t firstVertex = 0, vertices = 0, firstIndex = 0, indices = 0;
};

// The drawing of one frame, kept so that the next frame redraws only where they differ.
struct FrameRecord {
    std::vector<DrawCommand> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<std::uint64_t> keys;  // per command: a hash of all that decides its pixels

    void clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
        keys.clear();
    }
    void add(const DrawCommand& c);
    bool same(size_t i, const FrameRecord& other, size_t j) const;
};

// Where two frames differ, as a few rectangles inside `screen`: the pixels of every command
// that one frame has and the other lacks, or that they have in another order. Outside them
// the same commands cover each pixel in the same order, so the pixels are the same.
std::vector<SDL_Rect> changedAreas(const FrameRecord& before, const FrameRecord& now, const SDL_Rect& screen);

}  // namespace plat::sdl
