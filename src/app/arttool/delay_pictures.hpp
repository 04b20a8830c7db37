#pragma once
// Pictures of the four renovation delays: a large one for the pop-ups and a small one for the
// delay button.

#include "canvas.hpp"

#include <string>
#include <vector>

namespace art {

inline constexpr int kDelayBigSize = 256;
inline constexpr int kDelayIconSize = 96;

// The delay kinds as the game names them: electric, waterDamage, material, rain.
const std::vector<std::string>& delayKinds();
std::string delayKey(const std::string& kind, bool big);  // "delay_rain_big", "delay_rain_icon"
void paintDelay(Canvas& canvas, const std::string& kind);

}  // namespace art
