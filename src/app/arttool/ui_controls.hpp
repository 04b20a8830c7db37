#pragma once
// Whole interface pictures for controls: the round arrow buttons, the toggle switch, the
// sale-kind ribbons and the marks of a house value going up or down.

#include "canvas.hpp"

namespace art {

inline constexpr int kArrowSize = 160;
inline constexpr int kSwitchWidth = 176;
inline constexpr int kSwitchHeight = 96;
inline constexpr int kRibbonWidth = 288;
inline constexpr int kRibbonHeight = 88;
inline constexpr int kTrendSize = 96;
inline constexpr int kPointerWidth = 120;
inline constexpr int kPointerHeight = 150;

void paintArrow(Canvas& canvas, bool next);  // false: pointing back
void paintSwitch(Canvas& canvas, bool on);
void paintRibbon(Canvas& canvas, const char* text, Rgb colour);
void paintTrend(Canvas& canvas, bool up);  // green and pointing up, or red and down
// The tutorial's pointer: a bold orange arrow whose tip is at the bottom edge, or (turned, on a
// wide canvas) at the right edge.
void paintPointer(Canvas& canvas, bool down);

}  // namespace art
