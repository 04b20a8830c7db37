/*
 * Checks PNG bytes by decoding them and keeps the accepted pictures by name, one store per world.
 * decodePicture touches no store, so a worker can do the slow part and leave only the add to the
 * main thread. Each add stamps its entry with a fresh number, which revision reports.
 */
#include "platform/web/picture_store.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <mutex>

#include "engine/world.hpp"

namespace plat {

std::optional<StoredPicture> decodePicture(std::span<const std::uint8_t> png, std::string* error) {
    // The PNG loader initialises itself on first use, which is not safe from two threads at once.
    static std::once_flag pngReady;
    std::call_once(pngReady, [] { IMG_Init(IMG_INIT_PNG); });
    // SDL takes the length as an int, so a larger buffer is refused before the cast below.
    if (png.empty() || png.size() > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = "no picture data";
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    if (!rw) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    // The surface serves only to prove the bytes decode and to give the size; the result keeps the
    // PNG bytes themselves.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(IMG_LoadPNG_RW(rw), SDL_FreeSurface);
    SDL_RWclose(rw);
    if (!surface) {
        if (error) *error = std::string("not a PNG picture: ") + IMG_GetError();
        return std::nullopt;
    }
    StoredPicture p;
    p.png.assign(png.begin(), png.end());
    p.width = surface->w;
    p.height = surface->h;
    return p;
}

PictureStore& PictureStore::of(eng::World& world) {
    if (auto* s = world.service<PictureStore>()) return *s;
    return world.setService(std::make_unique<PictureStore>());
}

eng::Picture PictureStore::add(const std::string& name, StoredPicture picture) {
    Entry& e = pictures_[name];
    e.picture = std::move(picture);
    // One counter serves all names, and the first add gets 1, which leaves 0 to mean an unknown
    // name in revision.
    e.revision = ++nextRevision_;
    return eng::Picture(name);
}

const StoredPicture* PictureStore::find(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second.picture;
}

std::uint64_t PictureStore::revision(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? 0 : it->second.revision;
}

}  // namespace plat
