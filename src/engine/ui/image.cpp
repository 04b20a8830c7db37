/*
 * Image is mostly data; its one method clamps, so 1.3 stores 1.
 */
#include "engine/ui/image.hpp"

#include <algorithm>

namespace eng {

ENG_COMPONENT(Image);

void Image::SetFillAmount(float f) { fillAmount = std::clamp(f, 0.f, 1.f); }

}  // namespace eng
