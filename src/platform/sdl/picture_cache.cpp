/*
 * Finds a picture by name, decodes it once and uploads a texture for each variant when that
 * variant is first asked for. The run-time store is asked first, then the entries already held,
 * then the folders. Names that no folder could supply are remembered in missing_, until a picture
 * of that name is stored or clear() is called. Sprites point into the entries, so they last only
 * until their picture is replaced or the cache is cleared.
 */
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
    // The current entry goes along so that its revision can be compared. If the store has nothing
    // usable, e is unchanged and the picture already held is drawn.
    if (Entry* s = fromStore(name, e)) e = s;
    else if (!e) e = load(name);
    if (!e) return {};
    Variant& v = gray ? e->gray : e->plain;
    if (!v.texture) {
        if (gray) v.own = grayCopy(e->pixels.get());
        // Opaque pictures are copied without blending: in the target's layout that is a plain
        // copy of rows. The others keep the layout their blending has always used.
        if (e->opaque) v.own = toTargetFormat(gray ? v.own.get() : e->pixels.get());
        // The variant's own copy comes first. Without one, only a plain picture with transparency
        // may share the entry's pixels; for a grey or opaque one it means the copy failed, and
        // get() returns an empty sprite.
        v.pixels = v.own ? v.own.get() : gray || e->opaque ? nullptr : e->pixels.get();
        if (!v.pixels) return {};
        v.texture.reset(SDL_CreateTextureFromSurface(renderer_, v.pixels));
        if (!v.texture) return {};
        SDL_SetTextureBlendMode(v.texture.get(), SDL_BLENDMODE_BLEND);
        // Smooth where the picture is stretched, on every renderer alike.
        SDL_SetTextureScaleMode(v.texture.get(), SDL_ScaleModeLinear);
        // ScaledTextures keys its copies by this id, so a replaced picture needs a new one.
        v.id = newTextureId();
    }
    return {v.texture.get(), e->w, e->h, e->opaque, v.id, v.pixels};
}

PictureCache::Entry* PictureCache::load(const std::string& name) {
    // Spares a repeated search of the folders and a repeated log line.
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
        // With an error code, a folder that cannot be read is passed over instead of throwing.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        SDL_Surface* s = IMG_Load(path.string().c_str());
        if (!s) {
            eng::Log::error("Cannot read picture " + path.string() + ": " + IMG_GetError());
            // A broken file does not end the search; a later folder may have a readable one.
            continue;
        }
        return store(name, s);
    }
    missing_.insert(name);
    eng::Log::error("No picture named \"" + name + "\"");
    return nullptr;
}

// Takes ownership of the loaded surface, which is freed even when the conversion fails.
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
    // Replacing an entry drops its textures too. The pointer stays good while other names are
    // added, because unordered_map does not move its elements.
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
    // addPng() has just put in a fresh entry with revision 0, so the revision can only be set
    // afterwards.
    e.storeRevision = rev;
    missing_.erase(name);
    return &e;
}

bool PictureCache::addPng(const std::string& name, std::span<const std::uint8_t> png) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    if (!rw) return false;
    SDL_Surface* s = IMG_LoadPNG_RW(rw);
    // IMG_LoadPNG_RW leaves the stream open, so it is closed here; the decoded surface does not
    // need the PNG bytes any more.
    SDL_RWclose(rw);
    if (!s) return false;
    return store(name, s) != nullptr;
}

void PictureCache::clear() {
    entries_.clear();
    missing_.clear();
}

}  // namespace plat::sdl
