#include "platform/sdl/gray_ramp.hpp"

#include <algorithm>

namespace plat::sdl {

void applyGrayRamp(std::uint8_t* p, int count, float rampOffset) {
    // Rec. 601 weights in 8.8 fixed point; the offset in the same 0..255 scale.
    int shift = static_cast<int>(rampOffset * 255.f + (rampOffset >= 0 ? 0.5f : -0.5f));
    for (int i = 0; i < count; ++i, p += 4) {
        int lum = (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8;
        auto v = static_cast<std::uint8_t>(std::clamp(lum + shift, 0, 255));
        p[0] = p[1] = p[2] = v;
    }
}

}  // namespace plat::sdl
