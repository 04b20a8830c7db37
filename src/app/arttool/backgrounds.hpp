#pragma once
// Full-screen portrait backgrounds of the screens.

#include "canvas.hpp"

#include <string>
#include <vector>

namespace art {

inline constexpr int kBackgroundWidth = 1080;
inline constexpr int kBackgroundHeight = 1920;

// signin, loading, gameplay, store
const std::vector<std::string>& backgroundNames();
std::string backgroundKey(const std::string& name);  // "bg_signin"
void paintBackground(Canvas& canvas, const std::string& name);

}  // namespace art
