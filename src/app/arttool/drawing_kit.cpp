/*
 * Provides the shared pieces of the small pictures, from plain painting steps to whole badges,
 * drops and pipes. The painting steps work on cairo's current path and leave it empty, so the
 * pieces can follow one another without leftovers. The larger pieces take a centre or end points
 * plus a size, and derive their details from those.
 */
#include "drawing_kit.hpp"

#include <cmath>

namespace art::kit {

void fill(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    cairo_fill(cr);
}

// The fill has to keep the path, since outline strokes that same path and then clears it.
void fillLine(cairo_t* cr, Rgb c, Rgb line, double width) {
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr, line, width);
}

void stroke(cairo_t* cr, Rgb c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The shadow is the same disc moved 2 right and 6 down, painted first so that only its lower right
// edge shows. The gradient starts up and left of the centre, as if lit from there. With its rim
// the badge covers 6 to 250 of the 256 units.
void roundBadge(cairo_t* cr, Rgb colour) {
    circle(cr, 130, 134, 118);
    fill(cr, hex(0x000000, 0.22));
    circle(cr, 128, 128, 118);
    fillRadial(cr, lighten(colour, 0.45), colour, 100, 80, 170);
    outline(cr, hex(0xFFFFFF), 8);
}

// The tip lies size above cy and the round bottom 1.1 size below it. The arc runs from 0 to pi,
// which is the lower half because y grows downwards, and joins the two flanks.
void drop(cairo_t* cr, double cx, double cy, double size, Rgb colour) {
    cairo_move_to(cr, cx, cy - size);
    cairo_curve_to(cr, cx + size * 0.2, cy - size * 0.5, cx + size * 0.75, cy - size * 0.05, cx + size * 0.75, cy + size * 0.35);
    cairo_arc(cr, cx, cy + size * 0.35, size * 0.75, 0, M_PI);
    cairo_curve_to(cr, cx - size * 0.75, cy - size * 0.05, cx - size * 0.2, cy - size * 0.5, cx, cy - size);
    cairo_close_path(cr);
    fillVertical(cr, lighten(colour, 0.35), colour, cy - size, cy + size);
    // The lower limit keeps small drops outlined: size 10 would give 1.2 and gets 1.5, while size
    // 16 gets 1.92.
    outline(cr, darken(colour, 0.45), std::max(1.5, size * 0.12));
    ellipse(cr, cx - size * 0.3, cy + size * 0.2, size * 0.14, size * 0.25);
    fill(cr, hex(0xFFFFFF, 0.7));
}

void puddle(cairo_t* cr, double cx, double cy, double rx, double ry) {
    ellipse(cr, cx, cy, rx, ry);
    fillVertical(cr, hex(0x81D4FA), hex(0x4FC3F7), cy - ry, cy + ry);
    outline(cr, hex(0x0277BD), 3);
    ellipse(cr, cx - rx * 0.3, cy - ry * 0.2, rx * 0.3, ry * 0.25);
    fill(cr, hex(0xFFFFFF, 0.5));
}

void pipe(cairo_t* cr, double x0, double x1, double y, double t) {
    cairo_rectangle(cr, x0, y - t / 2, x1 - x0, t);
    fillVertical(cr, hex(0xCFD8DC), hex(0x78909C), y - t / 2, y + t / 2);
    outline(cr, kInk, 4);
    // Both joints are 18 wide and lie inside x0 to x1, so a pipe shorter than 36 would have them
    // overlap. They stand out 6 units above and below the body.
    for (double x : {x0, x1 - 18}) {
        roundedRect(cr, x, y - t / 2 - 6, 18, t + 12, 4);
        fillVertical(cr, hex(0xB0BEC5), hex(0x607D8B), y - t / 2 - 6, y + t / 2 + 6);
        outline(cr, kInk, 4);
    }
}

void warningMark(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy - s);
    cairo_line_to(cr, cx + s * 1.1, cy + s * 0.85);
    cairo_line_to(cr, cx - s * 1.1, cy + s * 0.85);
    cairo_close_path(cr);
    fillLine(cr, hex(0xFFD166), kInk, s * 0.12);
    roundedRect(cr, cx - s * 0.1, cy - s * 0.45, s * 0.2, s * 0.75, s * 0.08);
    fill(cr, kInk);
    circle(cr, cx, cy + s * 0.55, s * 0.11);
    fill(cr, kInk);
}

// Two separate lines in one path, so a single stroke paints both.
void crossMark(cairo_t* cr, double cx, double cy, double s) {
    circle(cr, cx, cy, s);
    fillLine(cr, hex(0xEF476F), hex(0xFFFFFF), s * 0.14);
    cairo_move_to(cr, cx - s * 0.42, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.42, cy + s * 0.42);
    cairo_move_to(cr, cx + s * 0.42, cy - s * 0.42);
    cairo_line_to(cr, cx - s * 0.42, cy + s * 0.42);
    stroke(cr, hex(0xFFFFFF), s * 0.22);
}

}  // namespace art::kit
