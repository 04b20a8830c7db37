#pragma once
#include <cstdint>

namespace plat::sdl {

// The grey look: each pixel's luminance shifted by the ramp offset (0 plain grey, 1 all
// white), read through a black-to-white ramp; alpha is kept. Pixels are R,G,B,A bytes.
void applyGrayRamp(std::uint8_t* rgba, int count, float rampOffset);

}  // namespace plat::sdl
