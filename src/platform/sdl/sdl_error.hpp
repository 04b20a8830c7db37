#pragma once
#include <stdexcept>
#include <string>

namespace plat::sdl {

// What SDL could not do, with SDL's own message appended.
struct SdlError : std::runtime_error {
    explicit SdlError(const std::string& what);
};

}  // namespace plat::sdl
