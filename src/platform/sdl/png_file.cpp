/*
 * Saves the picture under a temporary name beside the target and renames it when complete, so a
 * failed save leaves an earlier file as it was.
 */
#include "platform/sdl/png_file.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <system_error>

#include "platform/sdl/sdl_error.hpp"

namespace plat::sdl {

void writePng(SDL_Surface* s, const std::filesystem::path& path) {
    if (!s) throw SdlError("no picture to write");
    std::error_code ec;
    // The result is not checked here: without the folder, the save below fails and throws.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    auto tmp = path;
    tmp += ".part";
    if (IMG_SavePNG(s, tmp.string().c_str()) != 0) {
        std::filesystem::remove(tmp, ec);
        throw SdlError("cannot write " + path.string());
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        SDL_SetError("%s", ec.message().c_str());
        throw SdlError("cannot write " + path.string());
    }
}

}  // namespace plat::sdl
