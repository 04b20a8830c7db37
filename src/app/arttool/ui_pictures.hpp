#pragma once
// Small interface pictures: the SOLD and RENTED signs, the cash and gem icons and the
// avatar shown when a player has no picture.

#include "canvas.hpp"

namespace art {

inline constexpr int kSignWidth = 320;
inline constexpr int kSignHeight = 256;
inline constexpr int kCurrencyIconSize = 128;
inline constexpr int kAvatarSize = 128;

void paintSign(Canvas& canvas, bool rented);  // false: SOLD
void paintCashIcon(Canvas& canvas);
void paintGemIcon(Canvas& canvas);
void paintDefaultAvatar(Canvas& canvas);

}  // namespace art
