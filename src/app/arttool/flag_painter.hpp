#pragma once
// Country flags for the leaderboard rows, by two-letter country code, and a neutral globe
// for players whose country is unknown.

#include "canvas.hpp"

#include <string>
#include <vector>

namespace art {

inline constexpr int kFlagWidth = 120;
inline constexpr int kFlagHeight = 80;
inline constexpr const char* kUnknownFlag = "unknown";

// Upper-case ISO 3166 codes with a drawn flag.
const std::vector<std::string>& flagCodes();
std::string flagKey(const std::string& code);  // "Flags/US"; the game looks flags up by this path
// Draws the flag of a code from flagCodes(), or the neutral globe for any other text.
void paintFlag(Canvas& canvas, const std::string& code);

}  // namespace art
