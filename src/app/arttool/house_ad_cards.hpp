#pragma once
// The house-promotion cards the game's two ad networks serve: a banner and a full-screen card
// for the banner network, a full-screen card for the video network, each only as a picture
// bundle in the content folder, plus each network's list of its cards and the close button
// drawn over a full-screen card.

#include "catalog.hpp"
#include "platform/ads/house_ad_manifest.hpp"

#include <string>
#include <utility>
#include <vector>

namespace art {

inline constexpr int kAdCardWidth = 1080;
inline constexpr int kAdBannerHeight = 170;  // the standard banner's shape at full width
inline constexpr int kAdFullScreenHeight = 1920;
inline constexpr int kAdCloseSize = 120;

std::vector<PictureJob> houseAdPictures();

// Each network's id with its list of cards (written as bundles/<id>.json).
std::vector<std::pair<std::string, plat::HouseAdManifest>> houseAdManifests();

}  // namespace art
