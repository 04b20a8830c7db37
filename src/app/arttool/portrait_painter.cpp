/*
 * Draws cartoon head-and-shoulders portraits with cairo from a fixed table of looks, chosen by a
 * zero-based index. paintBuyer scales a 256-unit square to the canvas and hands one row of the
 * table to paintInto, which paints from back to front: backdrop, rear hair, clothes, neck, ears,
 * face, features, front hair, cap, glasses, border. Hair takes two passes because part of it lies
 * behind the head and part over the forehead. Both passes and the face work from the same head
 * centre and radii, so a change to those carries the hair along.
 */
#include "portrait_painter.hpp"

#include <cmath>
#include <vector>

namespace art {
namespace {

// Both hair passes switch on this. A new value draws nothing in hairBack, through its default, and
// nothing in hairFront until it gets a case there.
enum class Hair { Short, Long, Curly, Bun, Bald, Ponytail, Afro, Bob, Spiky, SidePart };

// One look. The table fills it by position, so the order of the fields is part of the table's
// format.
struct Buyer {
    std::uint32_t skin, hair, shirt, backdrop;
    Hair style;
    bool glasses = false, beard = false, moustache = false, earrings = false, lipstick = false;
    bool older = false, cap = false;
    std::uint32_t eyes = 0x4A3424;
};

const std::vector<Buyer>& buyers() {
    // Built once, on the first call, and shared by reference afterwards. Trailing fields left out
    // of a row keep their defaults: the Spiky row stops after its third flag, the moustache, and
    // so gets the default eye colour. A row that sets the eyes has to spell out all seven flags
    // first.
    static const std::vector<Buyer> list = {
        {0xF5D0B5, 0x6B4226, 0x3F88C5, 0xCDE7F7, Hair::SidePart, false, false, false, false, false, false, false, 0x3B6EA5},
        {0x8D5A3B, 0x1E1410, 0xF49D37, 0xFCE6C8, Hair::Afro, false, false, false, true, true},
        {0xE8B48F, 0xD9A441, 0xE15A97, 0xF9D9E6, Hair::Long, false, false, false, true, true, false, false, 0x3E7C59},
        {0xC68B5E, 0x2B1D14, 0x44AF69, 0xD6F2DE, Hair::Short, true, true},
        {0xF2C9A8, 0xB8B8B8, 0x8E6C8A, 0xE8DDF0, Hair::Bun, true, false, false, true, false, true},
        {0x6E4530, 0x140E0B, 0xD7263D, 0xF8D3D7, Hair::Bald, false, true, false, false, false, false, false},
        {0xF7D7C1, 0xA33B20, 0x2E4057, 0xD9E2EC, Hair::Curly, false, false, false, false, true, false, false, 0x4E8C4A},
        {0xD9A77E, 0x2A2A2A, 0xF6AE2D, 0xFFF1CC, Hair::Ponytail, false, false, false, true, false},
        {0xB07552, 0x3B2A20, 0x5B8E7D, 0xDCEFEA, Hair::Spiky, false, false, true},
        {0xFADCC6, 0xE6C36A, 0x7D5BA6, 0xE9E0F5, Hair::Bob, true, false, false, false, true, false, false, 0x3B6EA5},
        {0x9C6644, 0xDADADA, 0x33658A, 0xD5E5F0, Hair::Short, false, true, false, false, false, true},
        {0xE0AC84, 0x111111, 0xEF476F, 0xFDE0E7, Hair::Long, false, false, false, true, true},
        {0x7A4B33, 0x1B1B1B, 0x06A77D, 0xD3F3EA, Hair::Curly, true, false, false, true, false},
        {0xF3CFB3, 0x5C3A21, 0xFF8C42, 0xFFE5D1, Hair::Short, false, false, false, false, false, false, true},
        {0xC9906A, 0x6A4A3A, 0x4361EE, 0xDDE3FD, Hair::Bun, false, false, false, true, true},
        {0xEDC4A3, 0x9E9E9E, 0x6C757D, 0xE5E7EA, Hair::Bald, true, false, true, false, false, true},
    };
    return list;
}

// Uses up the path: cairo_fill clears it, so the next shape starts afresh.
void fill(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    cairo_fill(cr);
}

// The fill has to preserve the path, because the outline is stroked along that same path. Filling
// first keeps the inner half of the line visible.
void fillLine(cairo_t* cr, Rgb c, Rgb line, double w) {
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr, line, w);
}

// Centre and radii of the face ellipse in the 256-unit square. The face spans x 72 to 184 and y 52
// to 180.
constexpr double kCx = 128, kCy = 116, kRx = 56, kRy = 64;

// Paints the hair that the neck, ears and face will later cover in part, so it must run before
// them. Styles that fall to the default have nothing behind the head.
void hairBack(cairo_t* cr, const Buyer& b, Rgb hair, Rgb line) {
    switch (b.style) {
        case Hair::Long:
            roundedRect(cr, kCx - kRx - 10, kCy - 50, (kRx + 10) * 2, 160, 50);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::Afro:
            // Fourteen puffs evenly spaced round an ellipse, plus a disc of radius 70 that closes
            // the middle. They gather in one path and are filled together, without an outline that
            // would mark each puff.
            for (int i = 0; i < 14; ++i) {
                const double a = i * 2 * M_PI / 14;
                circle(cr, kCx + std::cos(a) * 66, kCy - 14 + std::sin(a) * 62, 30);
            }
            circle(cr, kCx, kCy - 14, 70);
            fill(cr, hair);
            break;
        case Hair::Bob:
            roundedRect(cr, kCx - kRx - 12, kCy - 62, (kRx + 12) * 2, 118, 44);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::Ponytail:
            ellipse(cr, kCx + 66, kCy + 10, 20, 44);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::Bun:
            circle(cr, kCx, kCy - 74, 24);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::Curly:
            for (int i = 0; i < 11; ++i) {
                // Angles run from pi to two pi, which is the upper half because y grows downwards.
                // The first curl sits at (68, 110), the sixth at (128, 46) on the crown and the
                // last at (188, 110).
                const double a = M_PI + i * M_PI / 10;
                circle(cr, kCx + std::cos(a) * 60, kCy - 6 + std::sin(a) * 64, 20);
            }
            fill(cr, hair);
            for (int side = -1; side <= 1; side += 2) {
                circle(cr, kCx + side * 60, kCy + 12, 18);
                circle(cr, kCx + side * 58, kCy + 36, 16);
            }
            fill(cr, hair);
            break;
        default: break;
    }
}

// Paints the hair that lies over the forehead, so it must run after the face and brows. The
// outlined styles trace the crown from left to right, then come back along the hairline to the
// starting point.
void hairFront(cairo_t* cr, const Buyer& b, Rgb hair, Rgb line) {
    const double top = kCy - kRy;
    switch (b.style) {
        case Hair::Short:
        case Hair::Bun:
        case Hair::Ponytail:
            // The crown curve starts and ends at y 112 with both control points at y 32, so its
            // middle is a quarter of 112 plus three quarters of 32, which is 52: exactly the top
            // of the face.
            cairo_move_to(cr, kCx - kRx - 2, kCy - 4);
            cairo_curve_to(cr, kCx - kRx - 6, top - 20, kCx + kRx + 6, top - 20, kCx + kRx + 2, kCy - 4);
            cairo_curve_to(cr, kCx + kRx - 10, top + 22, kCx + 10, top + 26, kCx - 16, top + 16);
            cairo_curve_to(cr, kCx - 30, top + 28, kCx - kRx + 6, top + 30, kCx - kRx - 2, kCy - 4);
            cairo_close_path(cr);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::SidePart:
            cairo_move_to(cr, kCx - kRx - 2, kCy - 2);
            cairo_curve_to(cr, kCx - kRx - 8, top - 24, kCx + kRx + 8, top - 20, kCx + kRx + 2, kCy - 6);
            cairo_curve_to(cr, kCx + kRx - 6, top + 20, kCx - 10, top + 8, kCx - 24, top + 30);
            cairo_curve_to(cr, kCx - 40, top + 30, kCx - kRx + 4, top + 34, kCx - kRx - 2, kCy - 2);
            cairo_close_path(cr);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::Long:
        case Hair::Bob:
            cairo_move_to(cr, kCx - kRx - 4, kCy + 6);
            cairo_curve_to(cr, kCx - kRx - 10, top - 22, kCx + kRx + 10, top - 22, kCx + kRx + 4, kCy + 6);
            cairo_curve_to(cr, kCx + kRx - 4, top + 30, kCx + 20, top + 24, kCx + 6, top + 18);
            cairo_curve_to(cr, kCx - 14, top + 34, kCx - kRx + 2, top + 30, kCx - kRx - 4, kCy + 6);
            cairo_close_path(cr);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::Curly:
            // Nine curls 12 units apart with radius 14, so neighbours overlap and leave no gaps.
            // Their centres alternate between y 58 and 64 for an uneven edge.
            for (int i = 0; i < 9; ++i) circle(cr, kCx - 48 + i * 12, top + 6 + (i % 2) * 6, 14);
            fill(cr, hair);
            break;
        case Hair::Afro:
            cairo_move_to(cr, kCx - kRx, kCy - 10);
            cairo_curve_to(cr, kCx - kRx, top, kCx + kRx, top, kCx + kRx, kCy - 10);
            cairo_curve_to(cr, kCx + 30, top + 16, kCx - 30, top + 16, kCx - kRx, kCy - 10);
            cairo_close_path(cr);
            fill(cr, hair);
            break;
        case Hair::Spiky:
            cairo_move_to(cr, kCx - kRx, kCy - 8);
            for (int i = 0; i <= 8; ++i) {
                // Each step of 14 units adds a valley at y 70 and a tip at y 40 or, for odd steps,
                // y 32. The first pair is (68, 70) and (75, 40), the second (82, 70) and (89, 32).
                const double x = kCx - kRx + i * kRx * 2 / 8;
                cairo_line_to(cr, x - 4, top + 18);
                cairo_line_to(cr, x + 3, top - 12 - (i % 2) * 8);
            }
            cairo_line_to(cr, kCx + kRx, kCy - 8);
            cairo_curve_to(cr, kCx + 30, top + 22, kCx - 30, top + 22, kCx - kRx, kCy - 8);
            cairo_close_path(cr);
            fillLine(cr, hair, line, 3);
            break;
        case Hair::Bald:
            // Only an older bald head keeps hair, as a tuft at each temple.
            if (b.older) {
                for (int side = -1; side <= 1; side += 2) {
                    ellipse(cr, kCx + side * (kRx - 6), kCy - 8, 12, 22);
                    fill(cr, hair);
                }
            }
            break;
    }
}

// Expects the context to be scaled already, so that 256 units span the picture. The order of the
// blocks decides what covers what; moving one changes the overlaps.
void paintInto(cairo_t* cr, const Buyer& b) {
    const Rgb skin = hex(b.skin), hair = hex(b.hair), shirt = hex(b.shirt);
    const Rgb skinLine = darken(skin, 0.45), hairLine = darken(hair, 0.45);
    roundedRect(cr, 4, 4, 248, 248, 40);
    fillRadial(cr, lighten(hex(b.backdrop), 0.5), hex(b.backdrop), 110, 80, 190);
    // fillRadial leaves its path in place, as the face further down relies on when it is outlined
    // after its fill. Here the path is dropped before the clip shape is built.
    cairo_new_path(cr);
    cairo_save(cr);
    roundedRect(cr, 4, 4, 248, 248, 40);
    cairo_clip(cr);

    hairBack(cr, b, hair, hairLine);
    // Shoulders and collar.
    cairo_move_to(cr, 28, 262);
    // The shoulders start and end at y 262, below the clip's edge at 252, so their bottom outline
    // never shows.
    cairo_curve_to(cr, 30, 205, 70, 192, 128, 192);
    cairo_curve_to(cr, 186, 192, 226, 205, 228, 262);
    cairo_close_path(cr);
    fillVertical(cr, lighten(shirt, 0.15), darken(shirt, 0.15), 190, 256);
    outline(cr, darken(shirt, 0.5), 3);
    // The neck runs from y 160 to 200. The face, ending at 180, later hides its top, and the
    // collar covers its lower corners.
    roundedRect(cr, kCx - 18, kCy + 44, 36, 40, 12);
    fillLine(cr, darken(skin, 0.12), skinLine, 2.5);
    polygon(cr, {kCx - 26, 194, kCx, 222, kCx + 26, 194, kCx + 14, 190, kCx, 204, kCx - 14, 190});
    fillLine(cr, lighten(shirt, 0.55), darken(shirt, 0.5), 2);

    // Ears, face.
    for (int side = -1; side <= 1; side += 2) {
        // Centred on the side edges of the face and drawn before it, so the face hides the inner
        // half of each ear.
        ellipse(cr, kCx + side * kRx, kCy + 6, 11, 15);
        fillLine(cr, skin, skinLine, 2.5);
        if (b.earrings) {
            circle(cr, kCx + side * kRx, kCy + 24, 4.5);
            fillLine(cr, hex(0xF4C430), hex(0x8A6D1A), 1.5);
        }
    }
    ellipse(cr, kCx, kCy, kRx, kRy);
    fillRadial(cr, lighten(skin, 0.12), skin, kCx - 16, kCy - 24, 90);
    outline(cr, skinLine, 3);

    // Cheeks.
    for (int side = -1; side <= 1; side += 2) {
        ellipse(cr, kCx + side * 32, kCy + 24, 11, 7);
        fill(cr, hex(0xFF7F7F, 0.28));
    }
    // Eyes and brows.
    for (int side = -1; side <= 1; side += 2) {
        const double ex = kCx + side * 22, ey = kCy + 2;
        ellipse(cr, ex, ey, 10, 11);
        fillLine(cr, hex(0xFFFFFF), skinLine, 1.5);
        // Iris, pupil and highlight are shifted the same way in both eyes rather than mirrored, so
        // the two eyes look in one direction.
        circle(cr, ex + 1, ey + 1, 6.5);
        fill(cr, hex(b.eyes));
        circle(cr, ex + 1, ey + 1, 3.2);
        fill(cr, hex(0x111111));
        circle(cr, ex + 3, ey - 2, 2);
        fill(cr, hex(0xFFFFFF));
        if (b.lipstick) {
            cairo_move_to(cr, ex - side * 10, ey - 6);
            cairo_line_to(cr, ex - side * 14, ey - 10);
            setColor(cr, hex(0x222222));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, ex - 11, ey - 16);
        cairo_curve_to(cr, ex - 4, ey - 22, ex + 4, ey - 22, ex + 11, ey - 16);
        // A bald head that isn't older shows no scalp hair to match, so its brows take a dark skin
        // tone. The others follow the hair.
        setColor(cr, b.style == Hair::Bald && !b.older ? darken(skin, 0.5) : darken(hair, 0.1));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    if (b.older) {
        for (int side = -1; side <= 1; side += 2) {
            // Two short creases beyond the outer edge of each eye. All four go into one path and
            // one translucent stroke.
            cairo_move_to(cr, kCx + side * 36, kCy - 2);
            cairo_line_to(cr, kCx + side * 40, kCy + 2);
            cairo_move_to(cr, kCx + side * 36, kCy + 4);
            cairo_line_to(cr, kCx + side * 40, kCy + 6);
        }
        setColor(cr, withAlpha(skinLine, 0.6));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // Nose and mouth.
    cairo_move_to(cr, kCx - 2, kCy + 14);
    cairo_curve_to(cr, kCx - 6, kCy + 24, kCx - 2, kCy + 28, kCx + 6, kCy + 26);
    setColor(cr, withAlpha(skinLine, 0.8));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    if (b.beard) {
        // Drawn before the mouth, which has to stay visible on top of it. At the centre line the
        // beard reaches from about y 139 to 177, and the mouth starts at 154.
        cairo_move_to(cr, kCx - kRx + 2, kCy + 4);
        cairo_curve_to(cr, kCx - kRx + 6, kCy + 80, kCx + kRx - 6, kCy + 80, kCx + kRx - 2, kCy + 4);
        cairo_curve_to(cr, kCx + 40, kCy + 30, kCx - 40, kCy + 30, kCx - kRx + 2, kCy + 4);
        cairo_close_path(cr);
        fillLine(cr, hair, hairLine, 2);
    }
    // Closing the path draws the straight upper lip; the curve below it dips to about y 164. The
    // teeth that follow stay inside this shape.
    cairo_move_to(cr, kCx - 20, kCy + 38);
    cairo_curve_to(cr, kCx - 10, kCy + 52, kCx + 10, kCy + 52, kCx + 20, kCy + 38);
    cairo_close_path(cr);
    fillLine(cr, b.lipstick ? hex(0xC9184A) : hex(0x8E3B3B), darken(skin, 0.55), 2);
    cairo_move_to(cr, kCx - 14, kCy + 41);
    cairo_curve_to(cr, kCx - 6, kCy + 45, kCx + 6, kCy + 45, kCx + 14, kCy + 41);
    cairo_line_to(cr, kCx + 12, kCy + 40);
    cairo_line_to(cr, kCx - 12, kCy + 40);
    cairo_close_path(cr);
    fill(cr, hex(0xFFFFFF));
    if (b.moustache) {
        // Comes after the mouth so that it lies over the lip where the two meet.
        cairo_move_to(cr, kCx, kCy + 32);
        cairo_curve_to(cr, kCx - 12, kCy + 26, kCx - 26, kCy + 30, kCx - 26, kCy + 40);
        cairo_curve_to(cr, kCx - 16, kCy + 34, kCx - 8, kCy + 38, kCx, kCy + 36);
        cairo_curve_to(cr, kCx + 8, kCy + 38, kCx + 16, kCy + 34, kCx + 26, kCy + 40);
        cairo_curve_to(cr, kCx + 26, kCy + 30, kCx + 12, kCy + 26, kCx, kCy + 32);
        fillLine(cr, hair, hairLine, 1.5);
    }
    hairFront(cr, b, hair, hairLine);
    if (b.cap) {
        // Painted after the front hair to cover the crown: its top reaches y 36, above the head's
        // 52. The brim is set off to the right.
        cairo_move_to(cr, kCx - kRx - 4, kCy - 20);
        cairo_curve_to(cr, kCx - kRx, kCy - 100, kCx + kRx, kCy - 100, kCx + kRx + 4, kCy - 20);
        cairo_close_path(cr);
        fillLine(cr, darken(shirt, 0.1), darken(shirt, 0.5), 3);
        ellipse(cr, kCx + 30, kCy - 20, 48, 9);
        fillLine(cr, darken(shirt, 0.25), darken(shirt, 0.55), 3);
    }
    if (b.glasses) {
        for (int side = -1; side <= 1; side += 2) {
            // The lenses span x 91 to 121 and 135 to 165, and the bridge below joins 121 to 135.
            // Moving the lenses means moving the bridge too.
            roundedRect(cr, kCx + side * 22 - 15, kCy - 11, 30, 24, 9);
            setColor(cr, hex(0xFFFFFF, 0.15));
            cairo_fill_preserve(cr);
            outline(cr, hex(0x2B2B2B), 3.5);
        }
        cairo_move_to(cr, kCx - 7, kCy - 2);
        cairo_line_to(cr, kCx + 7, kCy - 2);
        outline(cr, hex(0x2B2B2B), 3);
    }
    // Lifts the clip before the border is stroked. The line is 6 wide and centred on the edge, so
    // under the clip its outer 3 units would be lost.
    cairo_restore(cr);
    roundedRect(cr, 4, 4, 248, 248, 40);
    outline(cr, hex(0xFFFFFF, 0.9), 6);
}

}  // namespace

int buyerCount() { return static_cast<int>(buyers().size()); }

std::string buyerKey(int index) {
    // Keys count from one and are padded to two digits: index 8 gives "buyer09", index 9 gives
    // "buyer10". They follow the table's order, so inserting or moving a row changes which face a
    // key names.
    const int n = index + 1;
    return std::string("buyer") + (n < 10 ? "0" : "") + std::to_string(n);
}

void paintBuyer(Canvas& canvas, int index) {
    cairo_save(canvas.cr());
    cairo_scale(canvas.cr(), canvas.width() / 256.0, canvas.height() / 256.0);
    // The index must lie between 0 and buyerCount() - 1. at() throws std::out_of_range for
    // anything else, including a negative index, which the cast turns into a huge one.
    paintInto(canvas.cr(), buyers().at(static_cast<std::size_t>(index)));
    cairo_restore(canvas.cr());
}

}  // namespace art
