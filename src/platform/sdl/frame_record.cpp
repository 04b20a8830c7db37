/*
 * Records the drawing commands of a frame with a hash for each, and compares two such records to
 * find the screen areas that need redrawing. add fills commands and keys in step, so one index
 * serves both. changedAreas looks up candidates by key, confirms them with same, and reduces the
 * bounds of unmatched commands to a few rectangles.
 */
#include "platform/sdl/frame_record.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace plat::sdl {
namespace {

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        // Hashes the raw bytes, so callers pass scalars one by one; padding inside a struct would
        // make equal values hash apart.
        bytes(&v, sizeof v);
    }
    void rect(const SDL_Rect& r) {
        for (int v : {r.x, r.y, r.w, r.h}) add(v);
    }
};

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && sameColor(a.color, b.color) &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

// Shared edges count: an area at x 0 that is 10 wide touches one starting at x 10 if their rows
// also meet.
bool touches(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

}  // namespace

// The command's vertices and indices must already be in this record, since they are hashed here.
// Their starting offsets are left out, because the same geometry may sit elsewhere in the other
// frame's arrays.
void FrameRecord::add(const DrawCommand& c) {
    Hasher h;
    h.add(c.kind);
    h.add(c.flip);
    h.add(c.blend);
    h.rect(c.clip);
    h.rect(c.bounds);
    h.add(c.color.r), h.add(c.color.g), h.add(c.color.b), h.add(c.color.a);
    h.add(c.textureId);
    h.rect(c.part);
    h.add(c.dst.x), h.add(c.dst.y), h.add(c.dst.w), h.add(c.dst.h);
    h.add(c.rampOffset);
    for (std::uint32_t i = 0; i < c.vertices; ++i) {
        const SDL_Vertex& v = vertices[c.firstVertex + i];
        h.add(v.position.x), h.add(v.position.y), h.add(v.tex_coord.x), h.add(v.tex_coord.y);
        h.add(v.color.r), h.add(v.color.g), h.add(v.color.b), h.add(v.color.a);
    }
    for (std::uint32_t i = 0; i < c.indices; ++i) h.add(indices[c.firstIndex + i]);
    commands.push_back(c);
    keys.push_back(h.h);
}

// The key rejects most differing pairs cheaply; the field comparison guards against two different
// commands sharing a hash. Counts are compared before the arrays are walked, so both ranges have
// equal length.
bool FrameRecord::same(size_t i, const FrameRecord& o, size_t j) const {
    const DrawCommand& a = commands[i];
    const DrawCommand& b = o.commands[j];
    if (keys[i] != o.keys[j] || a.kind != b.kind || a.flip != b.flip || a.blend != b.blend || !sameRect(a.clip, b.clip) ||
        !sameRect(a.bounds, b.bounds) || !sameColor(a.color, b.color) || a.textureId != b.textureId || !sameRect(a.part, b.part) ||
        a.dst.x != b.dst.x || a.dst.y != b.dst.y || a.dst.w != b.dst.w || a.dst.h != b.dst.h || a.rampOffset != b.rampOffset ||
        a.vertices != b.vertices || a.indices != b.indices)
        return false;
    for (std::uint32_t k = 0; k < a.vertices; ++k)
        if (!sameVertex(vertices[a.firstVertex + k], o.vertices[b.firstVertex + k])) return false;
    return std::equal(indices.begin() + a.firstIndex, indices.begin() + a.firstIndex + a.indices, o.indices.begin() + b.firstIndex);
}

std::vector<SDL_Rect> changedAreas(const FrameRecord& before, const FrameRecord& now, const SDL_Rect& screen) {
    // Commands of the earlier frame by key, each list in drawing order.
    std::unordered_map<std::uint64_t, std::vector<size_t>> earlier;
    earlier.reserve(before.commands.size());
    for (size_t i = 0; i < before.commands.size(); ++i) earlier[before.keys[i]].push_back(i);

    std::vector<bool> kept(before.commands.size(), false);
    std::vector<SDL_Rect> areas;
    auto mark = [&](const SDL_Rect& r) {
        if (r.w > 0 && r.h > 0) areas.push_back(r);
    };
    // A command is kept when the earlier frame drew the same one after every command kept so
    // far, so the kept ones stay in their order.
    size_t last = 0;
    // Tells "nothing kept yet" from "command 0 kept", as last is 0 in both cases.
    bool any = false;
    // With A B C before and A C B now, A and C are kept. B then lies before the last kept index,
    // so its bounds are marked here and again in the pass over the earlier frame.
    for (size_t j = 0; j < now.commands.size(); ++j) {
        bool found = false;
        if (auto it = earlier.find(now.keys[j]); it != earlier.end())
            for (size_t i : it->second)
                if ((!any || i > last) && !kept[i] && now.same(j, before, i)) {
                    kept[i] = true;
                    last = i;
                    any = found = true;
                    break;
                }
        if (!found) mark(now.commands[j].bounds);
    }
    // What the earlier frame drew and this one lacks has to be redrawn as well, or it would stay
    // visible.
    for (size_t i = 0; i < before.commands.size(); ++i)
        if (!kept[i]) mark(before.commands[i].bounds);

    // Overlapping or touching areas become one; many small ones, their bounding box.
    if (areas.size() > 64) {
        // Collapsed ahead of the pairwise merge, which starts over after each union and would be
        // slow on a long list.
        SDL_Rect all = areas[0];
        for (const auto& r : areas) all = unite(all, r);
        areas = {all};
    }
    // A united rectangle can reach areas already compared with its smaller form, so the search
    // restarts after each merge. Every merge removes one area, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t a = 0; a < areas.size() && !merged; ++a)
            for (size_t b = a + 1; b < areas.size(); ++b)
                if (touches(areas[a], areas[b])) {
                    areas[a] = unite(areas[a], areas[b]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(b));
                    merged = true;
                    break;
                }
    }
    // Eight separate areas are still returned as they are; nine become one box.
    if (areas.size() > 8) {
        SDL_Rect all = areas[0];
        for (const auto& r : areas) all = unite(all, r);
        areas = {all};
    }
    for (auto& r : areas) {
        SDL_Rect in;
        // Bounds may extend past the screen. An area wholly outside becomes empty and is erased
        // below.
        r = SDL_IntersectRect(&r, &screen, &in) ? in : SDL_Rect{0, 0, 0, 0};
    }
    std::erase_if(areas, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
    return areas;
}

}  // namespace plat::sdl
