#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/texture.hpp"

struct SDL_Renderer;

namespace plat {
class PictureStore;
}

namespace plat::sdl {

// Pictures by name, as textures of one renderer: "<dir>/<name>.png" from the first folder
// that has it, or PNG bytes handed in (downloaded bundles). Each picture is loaded once;
// its grey variant is made on first use.
class PictureCache {
public:
    static std::vector<std::filesystem::path> defaultDirs();  // the generated art

    PictureCache(SDL_Renderer* renderer, std::vector<std::filesystem::path> dirs = defaultDirs());

    // An empty sprite when the name is empty or no picture of that name exists (logged once).
    Sprite get(const std::string& name, bool gray = false);
    // Adds or replaces a picture from PNG bytes; false when they do not decode.
    bool addPng(const std::string& name, std::span<const std::uint8_t> png);
    // Pictures that arrived at run time (downloaded bundles) come before the generated art,
    // and a name given a new picture there is drawn anew.
    void setStore(const plat::PictureStore* store) { store_ = store; }
    void clear();
    size_t size() const { return entries_.size(); }

private:
    struct Variant {
        SurfacePtr own;
        SDL_Surface* pixels = nullptr;  // as the texture has them, to scale from
        TexturePtr texture;
        std::uint64_t id = 0;
    };
    struct Entry {
        SurfacePtr pixels;  // kept for the grey variant
        Variant plain, gray;
        int w = 0, h = 0;
        bool opaque = false;
        std::uint64_t storeRevision = 0;  // of the run-time picture it was made from; 0: a file
    };
    Entry* load(const std::string& name);
    Entry* store(const std::string& name, SDL_Surface* loaded);

    Entry* fromStore(const std::string& name, Entry* current);

    SDL_Renderer* renderer_;
    const plat::PictureStore* store_ = nullptr;
    std::vector<std::filesystem::path> dirs_;
    std::unordered_map<std::string, Entry> entries_;
    std::set<std::string> missing_;
};

}  // namespace plat::sdl
