#pragma once
#include <filesystem>

struct SDL_Surface;

namespace plat::sdl {

// Writes the surface as a PNG; the file appears whole or not at all. Throws SdlError.
void writePng(SDL_Surface* s, const std::filesystem::path& path);

}  // namespace plat::sdl
