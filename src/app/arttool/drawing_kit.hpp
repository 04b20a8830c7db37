#pragma once
// Pieces that several small pictures share: badges, water drops, pipes and warning marks.

#include "canvas.hpp"

namespace art::kit {

inline const Rgb kInk = hex(0x2B2B2B);

void fill(cairo_t* cr, Rgb c);
void fillLine(cairo_t* cr, Rgb c, Rgb line = kInk, double width = 4);
void stroke(cairo_t* cr, Rgb c, double width);

// A round badge filling a 256-unit square, with a soft gradient and a white rim.
void roundBadge(cairo_t* cr, Rgb colour);
void drop(cairo_t* cr, double cx, double cy, double size, Rgb colour = hex(0x4FC3F7));
void puddle(cairo_t* cr, double cx, double cy, double rx, double ry);
// A horizontal pipe from x0 to x1 with joints at both ends.
void pipe(cairo_t* cr, double x0, double x1, double y, double thickness);
void warningMark(cairo_t* cr, double cx, double cy, double size);
void crossMark(cairo_t* cr, double cx, double cy, double size);

}  // namespace art::kit
