#pragma once
// Pictures that arrived while the game runs (downloaded bundles, fetched pictures), by the
// name an eng::Picture carries. The renderer looks a name up here when the generated art
// has no picture of that name. Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/picture.hpp"

namespace eng {
class World;
}

namespace plat {

struct StoredPicture {
    std::vector<std::uint8_t> png;  // as it arrived, for the renderer to make a texture from
    int width = 0;
    int height = 0;
};

// Decodes PNG bytes to learn the picture's size; nullopt (and why) when they are not a
// picture. Safe on any thread.
std::optional<StoredPicture> decodePicture(std::span<const std::uint8_t> png, std::string* error = nullptr);

class PictureStore {
public:
    // The world's store, made on first use.
    static PictureStore& of(eng::World& world);

    // Adds or replaces the picture under that name; the picture that now names it.
    eng::Picture add(const std::string& name, StoredPicture picture);
    const StoredPicture* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }
    size_t size() const { return pictures_.size(); }
    // Rises with every add, so a renderer can tell that a name now shows something else.
    std::uint64_t revision(const std::string& name) const;

private:
    struct Entry {
        StoredPicture picture;
        std::uint64_t revision = 0;
    };
    std::map<std::string, Entry> pictures_;
    std::uint64_t nextRevision_ = 0;
};

}  // namespace plat
