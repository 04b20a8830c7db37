/*
 * Opens an address through SDL_OpenURL, where zero means success.
 */
#include "platform/sdl/browser.hpp"

#include <SDL.h>

namespace plat::sdl {

bool OpenInBrowser(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

}  // namespace plat::sdl
