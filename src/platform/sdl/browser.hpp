#pragma once
#include <string>

namespace plat::sdl {

// The address in the desktop's browser; false when the system has none to hand it to.
bool OpenInBrowser(const std::string& url);

}  // namespace plat::sdl
