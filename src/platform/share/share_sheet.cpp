/*
 * Captures the screen and shares pictures through two functions given at construction, either of
 * which may be absent, and keeps a list of what was shared. ShareOnDesktop has the shape of a
 * launcher and works through SDL.
 */
#include "platform/share/share_sheet.hpp"

#include <SDL.h>

#include <memory>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace plat {

// Creates the sheet on first use with neither function set: it grabs nothing but still records
// shares.
ShareSheet& ShareSheet::of(eng::World& world) {
    if (auto* sheet = world.service<ShareSheet>()) return *sheet;
    return world.setService(std::make_unique<ShareSheet>());
}

bool ShareSheet::grabScreen(const std::filesystem::path& file, std::string& error) {
    if (!grab_) {
        error = "there is no screen to capture";
        return false;
    }
    return grab_(file, error);
}

void ShareSheet::share(Shared share) {
    eng::Log::info("Sharing " + share.file.string());
    if (launcher_ && !launcher_(share)) eng::Log::error("Could not share " + share.file.string());
    // Recorded even when the launcher failed or is absent, and done last because the move empties
    // share.
    shared_.push_back(std::move(share));
}

bool ShareOnDesktop(const ShareSheet::Shared& share) {
    const std::string path = std::filesystem::absolute(share.file).string();
    // Either is enough for the player to pass the picture on.
    const bool copied = SDL_SetClipboardText(path.c_str()) == 0;
    const bool opened = SDL_OpenURL(("file://" + path).c_str()) == 0;
    return copied || opened;
}

}  // namespace plat
