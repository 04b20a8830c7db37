#pragma once
// Whole interface pictures for controls: the round arrow buttons, the toggle switch and the
// sale-kind ribbons.

#include "canvas.hpp"

namespace art {

inline constexpr int kArrowSize = 160;
inline constexpr int kSwitchWidth = 176;
inline constexpr int kSwitchHeight = 96;
inline constexpr int kRibbonWidth = 288;
inline constexpr int kRibbonHeight = 88;

void paintArrow(Canvas& canvas, bool next);  // false: pointing back
void paintSwitch(Canvas& canvas, bool on);
void paintRibbon(Canvas& canvas, const char* text, Rgb colour);

}  // namespace art
