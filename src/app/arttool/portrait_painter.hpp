#pragma once
// Buyer portraits: friendly cartoon faces, each buyer distinct in skin, hair and clothes.

#include "canvas.hpp"

#include <string>

namespace art {

inline constexpr int kPortraitSize = 256;

int buyerCount();
// "buyer01", "buyer02", ...; the name the game stores with an offer.
std::string buyerKey(int index);
void paintBuyer(Canvas& canvas, int index);

}  // namespace art
