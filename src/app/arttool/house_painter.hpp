#pragma once
// House pictures: a front view of a house on its lawn, growing with the level and worn out
// in the ruined condition.

#include "canvas.hpp"

#include <string>

namespace art {

struct HouseLook {
    bool ruined = false;
    int level = 1;   // 1..20; 1-4 are one-story
    int colour = 1;  // 1..4
};

inline constexpr int kHouseWidth = 512;
inline constexpr int kHouseHeight = 384;
inline constexpr int kHouseLevels = 20;
inline constexpr int kHouseColours = 4;

// "h" + condition letter + level + "c" + colour, e.g. "hr7c2".
std::string houseKey(const HouseLook& look);

// Paints the house into the whole canvas; the background stays transparent.
void paintHouse(Canvas& canvas, const HouseLook& look);

}  // namespace art
