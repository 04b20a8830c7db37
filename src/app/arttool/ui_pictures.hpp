#pragma once
// Small interface pictures: the SOLD and RENTED signs, the cash and gem icons and the
// avatar shown when a player has no picture, the game's icons.

#include "canvas.hpp"

namespace art {

inline constexpr int kSignWidth = 320;
inline constexpr int kSignHeight = 256;
inline constexpr int kCurrencyIconSize = 128;
inline constexpr int kAvatarSize = 128;
inline constexpr int kAppIconSmallSize = 64;
inline constexpr int kAppIconLargeSize = 256;

void paintSign(Canvas& canvas, bool rented);  // false: SOLD
// One bill 104 x 56 around (cx, cy), turned by angle; the face carries the dollar mark.
void drawBill(cairo_t* cr, double cx, double cy, double angle, bool face);
void paintCashIcon(Canvas& canvas);
// One gem filling a size x size square around (cx, cy).
void drawGem(cairo_t* cr, double cx, double cy, double size);
void paintGemIcon(Canvas& canvas);
void paintDefaultAvatar(Canvas& canvas);
// The game's icon on notifications: a plain white house (small) or the house on its tile.
void paintAppIcon(Canvas& canvas, bool small);

}  // namespace art
