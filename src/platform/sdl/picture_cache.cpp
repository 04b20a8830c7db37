#include "platform/sdl/picture_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/install_paths.hpp"
#include "engine/log.hpp"
#include "platform/web/picture_store.hpp"

namespace plat::sdl {

std::vector<std::filesystem::path> PictureCache::defaultDirs() {
    return {eng::defaultGeneratedDir() / "art"};
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::vector<std::filesystem::path> dirs)
    : renderer_(renderer), dirs_(std::move(dirs)) {}

Sprite PictureCache::get(const std::string& name, bool gray) {
    if (name.empty()) return {};
    auto it = entries_.find(name);
    Entry* e = it != entries_.end() ? &it->second : nullptr;
    if (Entry* s = fromStore(name, e)) e = s;
    else if (!e) e = load(name);
    if (!e) return {};
    TexturePtr& t = gray ? e->gray : e->plain;
    if (!t) {
        SurfacePtr g;
        SDL_Surface* src = e->pixels.get();
        if (gray) {
            g = grayCopy(src);
            src = g.get();
        }
        if (src) t.reset(SDL_CreateTextureFromSurface(renderer_, src));
        if (!t) return {};
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    }
    return {t.get(), e->w, e->h, e->opaque};
}

PictureCache::Entry* PictureCache::load(const std::string& name) {
    if (missing_.count(name)) return nullptr;
    // Names are file stems; anything that could leave the art folders is no picture.
    if (name.front() == '/' || name.find('\\') != std::string::npos || name.find("..") != std::string::npos) {
        missing_.insert(name);
        eng::Log::error("No picture named \"" + name + "\"");
        return nullptr;
    }
    for (const auto& d : dirs_) {
        auto path = d / (name + ".png");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        SDL_Surface* s = IMG_Load(path.string().c_str());
        if (!s) {
            eng::Log::error("Cannot read picture " + path.string() + ": " + IMG_GetError());
            continue;
        }
        return store(name, s);
    }
    missing_.insert(name);
    eng::Log::error("No picture named \"" + name + "\"");
    return nullptr;
}

PictureCache::Entry* PictureCache::store(const std::string& name, SDL_Surface* loaded) {
    SurfacePtr owned(loaded);
    SurfacePtr rgba = toRgba(loaded);
    if (!rgba) return nullptr;
    Entry e;
    e.w = rgba->w;
    e.h = rgba->h;
    e.opaque = isOpaque(rgba.get());
    e.pixels = std::move(rgba);
    missing_.erase(name);
    return &(entries_[name] = std::move(e));
}

PictureCache::Entry* PictureCache::fromStore(const std::string& name, Entry* current) {
    if (!store_) return nullptr;
    const StoredPicture* p = store_->find(name);
    if (!p) return nullptr;
    std::uint64_t rev = store_->revision(name);
    if (current && current->storeRevision == rev) return current;
    if (!addPng(name, p->png)) return nullptr;
    Entry& e = entries_[name];
    e.storeRevision = rev;
    missing_.erase(name);
    return &e;
}

bool PictureCache::addPng(const std::string& name, std::span<const std::uint8_t> png) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    if (!rw) return false;
    SDL_Surface* s = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!s) return false;
    return store(name, s) != nullptr;
}

void PictureCache::clear() {
    entries_.clear();
    missing_.clear();
}

}  // namespace plat::sdl
