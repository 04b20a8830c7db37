#pragma once
// Pictures of the eight rental emergencies.

#include "canvas.hpp"

#include <string>
#include <vector>

namespace art {

inline constexpr int kEmergencySize = 256;

// The emergencies in their game order (without the "none" entry), as lower-case names without
// the event prefix: "broken_water_pipe", ... "clogged_toilet".
const std::vector<std::string>& emergencyNames();
std::string emergencyKey(const std::string& name);  // "emergency_clogged_toilet"
void paintEmergency(Canvas& canvas, const std::string& name);

}  // namespace art
