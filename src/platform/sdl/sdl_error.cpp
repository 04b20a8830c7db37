/*
 * Appends SDL's error message as it stands when the exception is built.
 */
#include "platform/sdl/sdl_error.hpp"

#include <SDL.h>

namespace plat::sdl {

SdlError::SdlError(const std::string& what) : std::runtime_error(what + ": " + SDL_GetError()) {}

}  // namespace plat::sdl
