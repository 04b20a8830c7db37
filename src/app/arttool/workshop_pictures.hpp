#pragma once
// The workshop's markers: the pause sign over work held by a delay and the badge of a spec
// at the top of its scale.

#include "catalog.hpp"

#include <vector>

namespace art {

std::vector<PictureJob> workshopPictures();  // "icon_pause", "badge_max"

}  // namespace art
