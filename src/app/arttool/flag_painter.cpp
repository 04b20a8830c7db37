/*
 * Paints small country flags from simple shapes: bands, crosses, stars and discs. A table maps
 * each country code to a function that draws the flat flag in a fixed frame of W by H units.
 * paintFlag sets up the scaling and a rounded clip, runs the function or falls back to a globe,
 * and then adds a sheen and a border common to all flags. The table is also the source of the code
 * list, so an entry there is all a new flag needs. Painters must leave the path empty and undo
 * their own saved states, because the steps after them use the same context.
 */
#include "flag_painter.hpp"

#include <cmath>
#include <functional>
#include <map>

namespace art {
namespace {

// The drawing frame, not the canvas size. Many flags mix W and H with fixed numbers, so changing
// either constant would push their details out of place.
constexpr double W = kFlagWidth, H = kFlagHeight;

const Rgb kRed = hex(0xD52B1E), kWhite = hex(0xFFFFFF), kBlue = hex(0x0A3161), kGreen = hex(0x009246);
const Rgb kYellow = hex(0xFFCD00), kBlack = hex(0x111111), kOrange = hex(0xFF883E);

void box(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    cairo_rectangle(cr, x, y, w, h);
    setColor(cr, c);
    cairo_fill(cr);
}

// Splits the height into equal bands from the top. A colour given twice in a row makes a band of
// double height.
void rows(cairo_t* cr, std::initializer_list<Rgb> colours) {
    const double h = H / colours.size();
    double y = 0;
    for (Rgb c : colours) {
        // The extra 0.5 runs under the next band and hides the thin seam that smoothing would
        // leave between them. The last band overshoots the frame and is cut by the clip.
        box(cr, 0, y, W, h + 0.5, c);
        y += h;
    }
}

// The same as rows, turned sideways: equal bands from the left with the same overlap.
void columns(cairo_t* cr, std::initializer_list<Rgb> colours) {
    const double w = W / colours.size();
    double x = 0;
    for (Rgb c : colours) {
        box(cr, x, 0, w + 0.5, H, c);
        x += w;
    }
}

void starAt(cairo_t* cr, double cx, double cy, double r, Rgb c, double turn = 0) {
    star(cr, cx, cy, r, r * 0.4, 5, turn);
    setColor(cr, c);
    cairo_fill(cr);
}

void disc(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    circle(cr, cx, cy, r);
    setColor(cr, c);
    cairo_fill(cr);
}

// The upright bar is centred 4 units right of H / 2, a distance taken from the height, so it sits
// towards the left of a wide flag. A null inner gives a plain cross; otherwise a second cross of
// width ti is laid over the first, and ti must be below t for the outer colour to show.
void nordic(cairo_t* cr, Rgb bg, Rgb cross, double t, const Rgb* inner = nullptr, double ti = 0) {
    box(cr, 0, 0, W, H, bg);
    box(cr, H * 0.5 - t / 2 + 4, 0, t, H, cross);
    box(cr, 0, H / 2 - t / 2, W, t, cross);
    if (inner) {
        box(cr, H * 0.5 - ti / 2 + 4, 0, ti, H, *inner);
        box(cr, 0, H / 2 - ti / 2, W, ti, *inner);
    }
}

// Cuts the crescent by painting a smaller disc in the background colour over it, so bg must equal
// what lies below. The cut opens on the right only if shift is above 0.2 r. With r 20 and shift 5
// the cut ends at 5 + 16 = 21, just past the edge at 20.
void crescent(cairo_t* cr, double cx, double cy, double r, Rgb c, Rgb bg, double shift) {
    disc(cr, cx, cy, r, c);
    disc(cr, cx + shift, cy, r * 0.8, bg);
}

// Draws into the rectangle from the origin to (w, h), so it serves as a whole flag and as a corner
// of one.
void unionJack(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    // The diagonals are stroked from corner to corner and their ends stick out. The clip keeps
    // them inside when the picture fills just a corner, and the restore at the end lifts it again.
    cairo_clip(cr);
    box(cr, 0, 0, w, h, hex(0x012169));
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, h);
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, 0, h);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, h * 0.2);
    cairo_stroke(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, h);
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, 0, h);
    setColor(cr, hex(0xC8102E));
    cairo_set_line_width(cr, h * 0.07);
    cairo_stroke(cr);
    // The white bars cover the middle of the diagonals, then the red ones go on top. White is h /
    // 3 thick and red h / 5, leaving a white edge of h / 15 on each side.
    box(cr, w / 2 - h / 6, 0, h / 3, h, kWhite);
    box(cr, 0, h / 3, w, h / 3, kWhite);
    box(cr, w / 2 - h / 10, 0, h / 5, h, hex(0xC8102E));
    box(cr, 0, h * 0.4, w, h * 0.2, hex(0xC8102E));
    cairo_restore(cr);
}

void mapleLeaf(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    // x and y pairs around a centre at 0, from the tip at y -1 to the stem at 0.62. The second
    // half mirrors the first, so a change on one side needs its twin on the other.
    static const double pts[] = {0, -1, 0.12, -0.75, 0.28, -0.82, 0.22, -0.38, 0.45, -0.58, 0.5, -0.45, 0.78, -0.5,
                                 0.68, -0.22, 0.8, -0.14, 0.42, 0.18, 0.5, 0.32, 0.06, 0.26, 0.06, 0.62, -0.06, 0.62,
                                 -0.06, 0.26, -0.5, 0.32, -0.42, 0.18, -0.8, -0.14, -0.68, -0.22, -0.78, -0.5, -0.5, -0.45,
                                 -0.45, -0.58, -0.22, -0.38, -0.28, -0.82, -0.12, -0.75};
    cairo_new_sub_path(cr);
    // After the new sub-path there is no current point, so the first cairo_line_to only sets the
    // start.
    for (std::size_t i = 0; i < std::size(pts); i += 2) cairo_line_to(cr, cx + pts[i] * s, cy + pts[i + 1] * s);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

void sun(cairo_t* cr, double cx, double cy, double r, Rgb c, int rays = 12) {
    star(cr, cx, cy, r, r * 0.6, rays);
    setColor(cr, c);
    cairo_fill(cr);
    disc(cr, cx, cy, r * 0.55, c);
}

void globe(cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.8, 0.86);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.6, 0.68);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern until another source replaces it, so ours
    // can be dropped here.
    cairo_pattern_destroy(p);
    circle(cr, W / 2, H / 2, 26);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    ellipse(cr, W / 2, H / 2, 11, 26);
    cairo_move_to(cr, W / 2 - 26, H / 2);
    cairo_line_to(cr, W / 2 + 26, H / 2);
    // The parallels lie 13 above and below the centre. A circle of radius 26 is about 22.5 wide to
    // each side there, so 22 ends them on the ring.
    cairo_move_to(cr, W / 2 - 22, H / 2 - 13);
    cairo_line_to(cr, W / 2 + 22, H / 2 - 13);
    cairo_move_to(cr, W / 2 - 22, H / 2 + 13);
    cairo_line_to(cr, W / 2 + 22, H / 2 + 13);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

using Painter = std::function<void(cairo_t*)>;

// Built on the first call and kept. A map rather than a list, so lookup is by code and walking it
// gives the codes in sorted order.
const std::map<std::string, Painter>& painters() {
    static const std::map<std::string, Painter> m = {
        {"US", [](cairo_t* cr) {
             // Even stripes are red, so the first and the last of the 13 are red. The corner below
             // covers exactly seven of them.
             for (int i = 0; i < 13; ++i) box(cr, 0, i * H / 13, W, H / 13 + 0.5, i % 2 ? kWhite : hex(0xB22234));
             box(cr, 0, 0, W * 0.4, H * 7 / 13, hex(0x3C3B6E));
             // Even rows hold six stars and odd rows five, moved right by half a step of 3.8: 5 x
             // 6 + 4 x 5 = 50 stars.
             for (int r = 0; r < 9; ++r)
                 for (int c = 0; c < (r % 2 ? 5 : 6); ++c)
                     starAt(cr, 4 + c * 7.6 + (r % 2 ? 3.8 : 0), 3.2 + r * 4.4, 1.8, kWhite);
         }},
        {"GB", [](cairo_t* cr) { unionJack(cr, W, H); }},
        {"CA", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, kRed);
             box(cr, W / 4, 0, W / 2, H, kWhite);
             mapleLeaf(cr, W / 2, H / 2 - 2, 26, kRed);
         }},
        {"AU", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, hex(0x012169));
             // The corner drawing leaves its clip behind, so the stars can go anywhere on the
             // flag.
             unionJack(cr, W / 2, H / 2);
             star(cr, W / 4, H * 0.75, 10, 4.5, 7);
             setColor(cr, kWhite);
             cairo_fill(cr);
             // The positions are fractions of W and H. The first entry names std::pair so that the
             // type of the bare braces after it can be deduced.
             for (auto [x, y] : {std::pair{0.75, 0.2}, {0.63, 0.45}, {0.87, 0.4}, {0.75, 0.8}}) starAt(cr, W * x, H * y, 5, kWhite);
         }},
        {"NZ", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, hex(0x012169));
             unionJack(cr, W / 2, H / 2);
             for (auto [x, y] : {std::pair{0.75, 0.2}, {0.63, 0.47}, {0.86, 0.42}, {0.75, 0.8}}) {
                 // The red star lies on a larger white one, which leaves a white edge around it.
                 starAt(cr, W * x, H * y, 6.5, kWhite);
                 starAt(cr, W * x, H * y, 4.5, hex(0xC8102E));
             }
         }},
        {"IE", [](cairo_t* cr) { columns(cr, {hex(0x169B62), kWhite, kOrange}); }},
        {"FR", [](cairo_t* cr) { columns(cr, {hex(0x0055A4), kWhite, hex(0xEF4135)}); }},
        {"DE", [](cairo_t* cr) { rows(cr, {kBlack, hex(0xDD0000), hex(0xFFCE00)}); }},
        {"IT", [](cairo_t* cr) { columns(cr, {kGreen, kWhite, hex(0xCE2B37)}); }},
        {"ES", [](cairo_t* cr) {
             // Four equal bands with yellow twice give the proportions 1 : 2 : 1.
             rows(cr, {hex(0xAA151B), hex(0xF1BF00), hex(0xF1BF00), hex(0xAA151B)});
             roundedRect(cr, 28, 30, 14, 20, 4);
             setColor(cr, hex(0xAA151B));
             cairo_fill(cr);
         }},
        {"PT", [](cairo_t* cr) {
             box(cr, 0, 0, W * 0.4, H, hex(0x006600));
             box(cr, W * 0.4, 0, W * 0.6, H, hex(0xFF0000));
             disc(cr, W * 0.4, H / 2, 16, hex(0xFFE900));
             roundedRect(cr, W * 0.4 - 8, H / 2 - 10, 16, 20, 5);
             setColor(cr, kWhite);
             cairo_fill(cr);
         }},
        {"NL", [](cairo_t* cr) { rows(cr, {hex(0xAE1C28), kWhite, hex(0x21468B)}); }},
        {"BE", [](cairo_t* cr) { columns(cr, {kBlack, hex(0xFDDA24), hex(0xEF3340)}); }},
        {"CH", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, kRed);
             // Two bars 48 long and 14 thick, both centred, form a cross with equal arms.
             box(cr, W / 2 - 7, H / 2 - 24, 14, 48, kWhite);
             box(cr, W / 2 - 24, H / 2 - 7, 48, 14, kWhite);
         }},
        {"AT", [](cairo_t* cr) { rows(cr, {hex(0xED2939), kWhite, hex(0xED2939)}); }},
        {"SE", [](cairo_t* cr) { nordic(cr, hex(0x006AA7), hex(0xFECC00), 14); }},
        {"NO", [](cairo_t* cr) {
             const Rgb blue = hex(0x00205B);
             // The blue cross takes 9 of the 18 units, leaving 4.5 of white on each side. Its
             // address is needed only during this call, so a local is enough.
             nordic(cr, hex(0xBA0C2F), kWhite, 18, &blue, 9);
         }},
        {"DK", [](cairo_t* cr) { nordic(cr, hex(0xC8102E), kWhite, 12); }},
        {"FI", [](cairo_t* cr) { nordic(cr, kWhite, hex(0x002F6C), 16); }},
        {"PL", [](cairo_t* cr) { rows(cr, {kWhite, hex(0xDC143C)}); }},
        {"RU", [](cairo_t* cr) { rows(cr, {kWhite, hex(0x0039A6), hex(0xD52B1E)}); }},
        {"UA", [](cairo_t* cr) { rows(cr, {hex(0x0057B7), hex(0xFFD700)}); }},
        {"TR", [](cairo_t* cr) {
             const Rgb red = hex(0xE30A17);
             box(cr, 0, 0, W, H, red);
             // Gets the field's own red as the cut-out colour, so the cut blends into the flag.
             crescent(cr, 44, H / 2, 20, kWhite, red, 5);
             starAt(cr, 66, H / 2, 8, kWhite, -0.3);
         }},
        {"GR", [](cairo_t* cr) {
             const Rgb blue = hex(0x0D5EAF);
             for (int i = 0; i < 9; ++i) box(cr, 0, i * H / 9, W, H / 9 + 0.5, i % 2 ? kWhite : blue);
             // The corner square is five stripes high, and the cross arms are one stripe thick and
             // lie on the middle stripe of those five.
             box(cr, 0, 0, H * 5 / 9, H * 5 / 9, blue);
             box(cr, H * 2 / 9, 0, H / 9, H * 5 / 9, kWhite);
             box(cr, 0, H * 2 / 9, H * 5 / 9, H / 9, kWhite);
         }},
        {"JP", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, kWhite);
             disc(cr, W / 2, H / 2, H * 0.3, hex(0xBC002D));
         }},
        {"KR", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, kWhite);
             const double r = H * 0.25, cx = W / 2, cy = H / 2;
             // y grows downwards, so pi to 2 pi is the upper half of the disc and 0 to pi the
             // lower one.
             cairo_arc(cr, cx, cy, r, M_PI, 2 * M_PI);
             cairo_close_path(cr);
             setColor(cr, hex(0xCD2E3A));
             cairo_fill(cr);
             cairo_arc(cr, cx, cy, r, 0, M_PI);
             cairo_close_path(cr);
             setColor(cr, hex(0x0047A0));
             cairo_fill(cr);
             // Two discs of half the radius bend the straight border into a wave: red swells down
             // on the left, blue up on the right. They must come after the halves.
             disc(cr, cx - r / 2, cy, r / 2, hex(0xCD2E3A));
             disc(cr, cx + r / 2, cy, r / 2, hex(0x0047A0));
             // Each group gets its position and a tilt of about 34 degrees; groups on opposite
             // corners lean the same way.
             for (auto [x, y, a] : {std::tuple{0.2, 0.22, -0.59}, {0.8, 0.22, 0.59}, {0.2, 0.78, 0.59}, {0.8, 0.78, -0.59}}) {
                 cairo_save(cr);
                 cairo_translate(cr, W * x, H * y);
                 cairo_rotate(cr, a);
                 // Three bars, 3 thick and 5 apart, centred on the translated origin.
                 for (int i = -1; i <= 1; ++i) box(cr, -9, i * 5 - 1.5, 18, 3, kBlack);
                 cairo_restore(cr);
             }
         }},
        {"CN", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, hex(0xEE1C25));
             starAt(cr, 20, 20, 12, hex(0xFFFF00));
             for (auto [x, y] : {std::pair{40.0, 8.0}, {48.0, 16.0}, {48.0, 28.0}, {40.0, 36.0}}) starAt(cr, x, y, 4, hex(0xFFFF00), 0.5);
         }},
        {"IN", [](cairo_t* cr) {
             rows(cr, {hex(0xFF9933), kWhite, hex(0x138808)});
             circle(cr, W / 2, H / 2, 10);
             // Twelve spokes, 30 degrees apart, are added to the same path as the rim and stroked
             // together with it.
             for (int i = 0; i < 12; ++i) {
                 cairo_move_to(cr, W / 2, H / 2);
                 cairo_line_to(cr, W / 2 + 10 * std::cos(i * M_PI / 6), H / 2 + 10 * std::sin(i * M_PI / 6));
             }
             setColor(cr, hex(0x000080));
             cairo_set_line_width(cr, 1.6);
             cairo_stroke(cr);
         }},
        {"ID", [](cairo_t* cr) { rows(cr, {hex(0xCE1126), kWhite}); }},
        {"TH", [](cairo_t* cr) {
             // Six bands with the dark one twice in the middle give 1 : 1 : 2 : 1 : 1.
             rows(cr, {hex(0xA51931), kWhite, hex(0x2D2A4A), hex(0x2D2A4A), kWhite, hex(0xA51931)});
         }},
        {"VN", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, hex(0xDA251D));
             starAt(cr, W / 2, H / 2 + 2, 24, hex(0xFFFF00));
         }},
        {"PH", [](cairo_t* cr) {
             rows(cr, {hex(0x0038A8), hex(0xCE1126)});
             // 0.866 is about half the square root of 3, which makes the triangle equilateral with
             // the flag's left edge as one side.
             polygon(cr, {0, 0, H * 0.866, H / 2, 0, H});
             setColor(cr, kWhite);
             cairo_fill(cr);
             sun(cr, H * 0.3, H / 2, 10, hex(0xFCD116), 8);
             for (auto [x, y] : {std::pair{6.0, 8.0}, {6.0, 72.0}, {60.0, 40.0}}) starAt(cr, x, y, 4, hex(0xFCD116));
         }},
        {"MY", [](cairo_t* cr) {
             // Fourteen stripes starting with red and ending with white; the corner below spans
             // eight of them.
             for (int i = 0; i < 14; ++i) box(cr, 0, i * H / 14, W, H / 14 + 0.5, i % 2 ? kWhite : hex(0xCC0001));
             box(cr, 0, 0, W / 2, H * 8 / 14, hex(0x010066));
             crescent(cr, 22, H * 4 / 14, 15, hex(0xFFCC00), hex(0x010066), 4);
             star(cr, 44, H * 4 / 14, 10, 4, 14);
             setColor(cr, hex(0xFFCC00));
             cairo_fill(cr);
         }},
        {"SG", [](cairo_t* cr) {
             rows(cr, {hex(0xEF3340), kWhite});
             crescent(cr, 22, 20, 13, kWhite, hex(0xEF3340), 5);
             // Five small stars on a ring of radius 7, 72 degrees apart, starting at the top.
             for (int i = 0; i < 5; ++i) {
                 const double a = -M_PI / 2 + i * 2 * M_PI / 5;
                 starAt(cr, 36 + 7 * std::cos(a), 20 + 7 * std::sin(a), 2.6, kWhite);
             }
         }},
        {"BR", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, hex(0x009C3B));
             polygon(cr, {W / 2, 7, W - 9, H / 2, W / 2, H - 7, 9, H / 2});
             setColor(cr, hex(0xFFDF00));
             cairo_fill(cr);
             disc(cr, W / 2, H / 2, 18, hex(0x002776));
             cairo_arc(cr, W / 2 - 6, H / 2 + 24, 32, -M_PI * 0.72, -M_PI * 0.22);
             setColor(cr, kWhite);
             cairo_set_line_width(cr, 3.5);
             cairo_save(cr);
             circle(cr, W / 2, H / 2, 18);
             cairo_clip(cr);
             cairo_arc(cr, W / 2 - 6, H / 2 + 24, 32, -M_PI * 0.72, -M_PI * 0.22);
             cairo_stroke(cr);
             cairo_restore(cr);
             cairo_new_path(cr);
         }},
        {"MX", [](cairo_t* cr) {
             columns(cr, {hex(0x006847), kWhite, hex(0xCE1126)});
             disc(cr, W / 2, H / 2, 11, hex(0x8C5A2B));
             // With y growing downwards, 0.2 to pi - 0.2 is an arc below the centre, so it cups
             // the disc from underneath.
             cairo_arc(cr, W / 2, H / 2 + 2, 13, 0.2, M_PI - 0.2);
             setColor(cr, hex(0x006847));
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
         }},
        {"AR", [](cairo_t* cr) {
             rows(cr, {hex(0x74ACDF), kWhite, hex(0x74ACDF)});
             sun(cr, W / 2, H / 2, 10, hex(0xF6B40E), 16);
         }},
        {"CL", [](cairo_t* cr) {
             rows(cr, {kWhite, hex(0xD52B1E)});
             // The blue field is a square of half the height, with the star at its centre.
             box(cr, 0, 0, H / 2, H / 2, hex(0x0039A6));
             starAt(cr, H / 4, H / 4, 9, kWhite);
         }},
        {"CO", [](cairo_t* cr) {
             // The bands are uneven, half, a quarter and a quarter of the height, so rows does not
             // fit here.
             box(cr, 0, 0, W, H / 2, hex(0xFCD116));
             box(cr, 0, H / 2, W, H / 4, hex(0x003893));
             box(cr, 0, H * 3 / 4, W, H / 4, hex(0xCE1126));
         }},
        {"ZA", [](cairo_t* cr) {
             rows(cr, {hex(0xE03C31), hex(0x001489)});
             // Built in layers: this white shape first, then a narrower green one on top. On the
             // right the white runs from 32 to 48 and the green from 36 to 44, so a 4-unit white
             // line stays on each side.
             polygon(cr, {0, 0, 44, 0, 84, 32, W, 32, W, 48, 84, 48, 44, H, 0, H});
             setColor(cr, kWhite);
             cairo_fill(cr);
             polygon(cr, {0, 6, 36, 6, 78, 40, 36, H - 6, 0, H - 6, 0, H - 12, 0, 12});
             cairo_new_path(cr);
             polygon(cr, {0, 0, 32, 0, 78, 36, W, 36, W, 44, 78, 44, 32, H, 0, H});
             setColor(cr, hex(0x007749));
             cairo_fill(cr);
             // The black triangle that follows is smaller, so this yellow one stays visible as its
             // border.
             polygon(cr, {0, 10, 40, 40, 0, 70});
             setColor(cr, hex(0xFFB612));
             cairo_fill(cr);
             polygon(cr, {0, 16, 32, 40, 0, 64});
             setColor(cr, kBlack);
             cairo_fill(cr);
         }},
        {"NG", [](cairo_t* cr) { columns(cr, {hex(0x008751), kWhite, hex(0x008751)}); }},
        {"EG", [](cairo_t* cr) {
             rows(cr, {hex(0xCE1126), kWhite, kBlack});
             polygon(cr, {W / 2, 30, W / 2 + 8, 36, W / 2 + 6, 50, W / 2 - 6, 50, W / 2 - 8, 36});
             setColor(cr, hex(0xC09300));
             cairo_fill(cr);
         }},
        {"SA", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, hex(0x006C35));
             cairo_move_to(cr, 28, 30);
             // Eight joined waves, 8 units wide each, run from x 28 to 92. Every curve starts
             // where the last one ended.
             for (int i = 0; i < 8; ++i) cairo_curve_to(cr, 31 + i * 8, 20, 34 + i * 8, 38, 36 + i * 8, 30);
             setColor(cr, kWhite);
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
             cairo_move_to(cr, 30, 52);
             cairo_line_to(cr, 90, 52);
             cairo_set_line_width(cr, 3.5);
             cairo_stroke(cr);
             box(cr, 84, 48, 3, 8, kWhite);
         }},
        {"AE", [](cairo_t* cr) {
             rows(cr, {hex(0x00732F), kWhite, kBlack});
             box(cr, 0, 0, W * 0.25, H, hex(0xFF0000));
         }},
        {"IL", [](cairo_t* cr) {
             box(cr, 0, 0, W, H, kWhite);
             // The two stripes mirror each other: 8 units from the edge and 11 thick.
             box(cr, 0, 8, W, 11, hex(0x0038B8));
             box(cr, 0, H - 19, W, 11, hex(0x0038B8));
             // The second turn adds pi to the angles and gives the same triangle upside down. Both
             // outlines are stroked in one go, so neither hides the other.
             for (int t = 0; t < 2; ++t) {
                 cairo_new_sub_path(cr);
                 for (int i = 0; i < 3; ++i) {
                     const double a = -M_PI / 2 + t * M_PI + i * 2 * M_PI / 3;
                     cairo_line_to(cr, W / 2 + 15 * std::cos(a), H / 2 + 15 * std::sin(a));
                 }
                 cairo_close_path(cr);
             }
             setColor(cr, hex(0x0038B8));
             cairo_set_line_width(cr, 3);
             cairo_stroke(cr);
         }},
    };
    return m;
}

}  // namespace

// Copies the keys of the table once, in sorted order. A code without a painter is absent here,
// although paintFlag accepts it.
const std::vector<std::string>& flagCodes() {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> v;
        for (const auto& [code, _] : painters()) v.push_back(code);
        return v;
    }();
    return codes;
}

std::string flagKey(const std::string& code) { return "Flags/" + code; }

// Draws any code at any canvas size; an unknown code gets the globe and no error. The saved state
// takes back the scaling and the clip at the end.
void paintFlag(Canvas& canvas, const std::string& code) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / W, canvas.height() / H);
    // Rounds the corners by clipping, so the flag functions can paint plain rectangles and
    // overshoot the frame.
    roundedRect(cr, 1, 1, W - 2, H - 2, 7);
    cairo_clip(cr);
    const auto& all = painters();
    if (auto it = all.find(code); it != all.end()) it->second(cr);
    else globe(cr);
    // A soft fold of light so the flags look like cloth rather than swatches.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, W, H);
    // The light runs from corner to corner: 22 percent white fading to nothing at 0.45, a faint
    // shadow at 0.7, then a little white again.
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.22);
    cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0, 0, 0, 0.08);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.1);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_reset_clip(cr);
    roundedRect(cr, 1, 1, W - 2, H - 2, 7);
    setColor(cr, hex(0x000000, 0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace art
