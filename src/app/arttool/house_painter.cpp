/*
 * Draws a house picture from a level, a colour and a ruined flag. paintInto() turns these into a
 * Plan of parts and a Palette, lines the parts up side by side, works out a scale that fits them
 * into the picture, and paints from back to front. House units put the ground at y = 0 with
 * negative y upwards and x = 0 at the middle of the main body. Most part painters take a random
 * generator pointer that is null for a sound house, so it serves as both the ruin switch and the
 * source of the damage. Painting order matters, since later parts cover earlier ones.
 */
#include "house_painter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {
namespace {

// Height of one storey in house units. Walls, wings, porch, balcony and window rows are multiples
// of it, while doors and windows have fixed sizes chosen to fit inside it.
constexpr double kStoryH = 62;

struct Palette {
    Rgb wall, roof, trim, door, shutter, foundation, glass, lawnTop, lawnBottom, accent;
};

Palette paletteFor(int colour, bool ruined) {
    Palette p;
    switch (colour) {
        case 1: p.wall = hex(0x8EC5E8); p.roof = hex(0x3D5A80); p.trim = hex(0xFFFFFF); p.door = hex(0xE85D4A); p.shutter = hex(0x2F6690); break;
        case 2: p.wall = hex(0xF6D680); p.roof = hex(0xB5523B); p.trim = hex(0xFFFDF5); p.door = hex(0x3A7D44); p.shutter = hex(0x7A4E2D); break;
        case 3: p.wall = hex(0xA8D5A2); p.roof = hex(0x5B5F66); p.trim = hex(0xFFFFFF); p.door = hex(0xF2A541); p.shutter = hex(0x3E7C59); break;
        // Colour 4 and any number outside 1 to 3 end up here, so an unexpected colour still gives
        // a complete palette.
        default: p.wall = hex(0xF2B5C4); p.roof = hex(0x7B4B6B); p.trim = hex(0xFFFFFF); p.door = hex(0x4A6FA5); p.shutter = hex(0xA0526E); break;
    }
    p.foundation = hex(0x9AA1A8);
    p.glass = hex(0x9FD4F5);
    p.lawnTop = hex(0x9BDB72);
    p.lawnBottom = hex(0x5DAF47);
    p.accent = hex(0xFFC857);
    // Wall, roof, door and shutters are dulled from their own colours, so a ruin still shows which
    // scheme it belongs to. Trim, foundation, glass and lawn switch to fixed tones shared by the
    // schemes. This runs last because it reads the colours set above.
    if (ruined) {
        const Rgb grime = hex(0x85796A);
        p.wall = darken(mix(desaturate(p.wall, 0.65), grime, 0.35), 0.08);
        p.roof = darken(mix(desaturate(p.roof, 0.6), hex(0x4A433C), 0.3), 0.05);
        p.trim = hex(0xCFC4AE);
        p.door = darken(desaturate(p.door, 0.6), 0.15);
        p.shutter = darken(desaturate(p.shutter, 0.7), 0.1);
        p.foundation = hex(0x7D7A73);
        p.glass = hex(0x3B4045);
        p.lawnTop = hex(0xB8B26A);
        p.lawnBottom = hex(0x8A8747);
    }
    return p;
}

enum class Roof { FrontGable, SideGable };

// What a house of a level has; richer houses add parts.
struct Plan {
    // Lengths are in house units, not pixels; paintInto() scales the finished layout.
    int stories = 1;
    double bodyW = 130;
    Roof roof = Roof::FrontGable;
    bool crossGable = false, porch = false, garage = false, doubleGarage = false, dormers = false;
    bool leftWing = false, rightWing = false, bay = false, balcony = false, portico = false;
    bool turret = false, trees = false, hedges = false, fence = false, fountain = false, shutters = false;
    int chimneys = 0;
};

Plan planFor(int level, int colour) {
    Plan p;
    p.stories = level <= 4 ? 1 : 2;
    // Single-storey bodies grow by 16 a level: 130, 146, 162, 178. Level 5 gains a second storey
    // and drops back to 148, then grows by 5 a level, so level 10 is 173 wide. The level is not
    // clamped.
    if (level <= 4) p.bodyW = 130 + (level - 1) * 16;
    else p.bodyW = 148 + (level - 5) * 5;
    const bool narrow = p.bodyW < 166;
    // Bodies under 166 wide are levels 1 to 3 and 5 to 8. Odd colours get the front gable there
    // and the side gable elsewhere, so neighbouring colours of a small house differ in shape as
    // well.
    p.roof = (narrow && colour % 2 == 1) ? Roof::FrontGable : Roof::SideGable;
    // The porch covers levels 2 to 4 and 6 to 14. From level 15 the portico takes over the
    // entrance, so the two are not drawn together.
    p.porch = level == 2 || level == 3 || level == 4 || (level >= 6 && level < 15);
    // Levels 3, 4 and 6 to 16 have one chimney, level 17 and up have two, and the rest have none.
    p.chimneys = level >= 17 ? 2 : (level >= 3 && level != 5) ? 1 : 0;
    p.garage = level == 4 || level >= 8;
    p.doubleGarage = level >= 14;
    // Dormers and the cross gable sit on the slope facing the viewer, which only a side gable has.
    // With the present widths level 9 is already 168 wide, so the roof test starts to matter if
    // the widths above are reduced.
    p.dormers = level >= 9 && p.roof == Roof::SideGable;
    p.crossGable = level >= 10 && p.roof == Roof::SideGable;
    p.leftWing = level >= 11;
    p.bay = level >= 12;
    // The balcony belongs to levels 13 and 14. The portico needs the same space above the door
    // from level 15.
    p.balcony = level == 13 || level == 14;
    p.portico = level >= 15;
    p.rightWing = level >= 16;
    p.turret = level >= 18;
    p.trees = level >= 5;
    p.hedges = level >= 10;
    // The fence stops at level 9, and hedges take its place in the front yard from level 10.
    p.fence = level >= 2 && level < 10;
    p.fountain = level >= 19;
    p.shutters = colour != 3 || level >= 6;
    return p;
}

// ---- small drawing helpers ---------------------------------------------------------------

void rect(cairo_t* cr, double x, double y, double w, double h) { cairo_rectangle(cr, x, y, w, h); }

// cairo_fill clears the path, so the next shape starts fresh.
void fillFlat(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    cairo_fill(cr);
}

// The fill keeps the path so that the outline can stroke the same shape. The fill has to come
// first, or it would cover the inner half of the line.
void fillOutlined(cairo_t* cr, Rgb c, Rgb line, double width) {
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr, line, width);
}

// Deriving the line colour from the fill lets outlines follow the palette, ruined tones included.
Rgb ink(Rgb c) { return darken(desaturate(c, 0.3), 0.6); }

void blob(cairo_t* cr, Rng& rng, double cx, double cy, double r) {
    // Starting a new sub-path leaves no current point, so the first line_to acts as a move. That
    // lets several blobs share one path, as the overgrown hedge does. The nine corners lie at 0.7
    // to 1.15 of the radius and are squashed to 80% in height.
    cairo_new_sub_path(cr);
    const int n = 9;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        const double rr = r * rng.uniform(0.7, 1.15);
        cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a) * 0.8);
    }
    cairo_close_path(cr);
}

// Stains, cracks and peeled paint over a wall rectangle.
void weather(cairo_t* cr, Rng& rng, double x, double y, double w, double h) {
    // The marks are placed without regard to their size, so the clip keeps drips and cracks from
    // running off the wall.
    cairo_save(cr);
    rect(cr, x, y, w, h);
    cairo_clip(cr);
    // Larger walls get more stains: a 130 by 62 wall has area 8060, which adds 1 to the base of 2
    // and gives three.
    const int stains = 2 + static_cast<int>(w * h / 6000);
    for (int i = 0; i < stains; ++i) {
        const double cx = rng.uniform(x, x + w), cy = rng.uniform(y, y + h);
        const double r = rng.uniform(10, 24);
        circle(cr, cx, cy, r);
        fillRadial(cr, hex(0x4B3A22, 0.38), hex(0x4B3A22, 0), cx, cy, r);
        // The radial fill keeps its circle in the path, which would otherwise be stroked along
        // with the drip.
        cairo_new_path(cr);
        // A drip running down from the stain.
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + rng.uniform(-2, 2), cy + rng.uniform(14, 30));
        setColor(cr, hex(0x4B3A22, 0.25));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 2 + static_cast<int>(w / 80); ++i) {
        // Cracks start in the upper half and take five steps of 4 to 9 units down, so they run 20
        // to 45 units and wander sideways.
        double px = rng.uniform(x + 6, x + w - 6), py = rng.uniform(y + 4, y + h * 0.5);
        cairo_move_to(cr, px, py);
        for (int s = 0; s < 5; ++s) {
            px += rng.uniform(-7, 7);
            py += rng.uniform(4, 9);
            cairo_line_to(cr, px, py);
        }
        setColor(cr, hex(0x2E2620, 0.7));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 2; ++i) {
        blob(cr, rng, rng.uniform(x + 8, x + w - 8), rng.uniform(y + 8, y + h - 8), rng.uniform(6, 11));
        setColor(cr, hex(0xD9D2C3, 0.85));
        cairo_fill_preserve(cr);
        outline(cr, hex(0x6B5E4E, 0.6), 1);
    }
    cairo_restore(cr);
}

// ---- walls, roofs ---------------------------------------------------------------------------

void wall(cairo_t* cr, const Palette& pal, double x, double top, double w, double h) {
    rect(cr, x, top, w, h);
    fillVertical(cr, lighten(pal.wall, 0.12), darken(pal.wall, 0.06), top, top + h);
    cairo_new_path(cr);
    cairo_save(cr);
    rect(cr, x, top, w, h);
    cairo_clip(cr);
    // The siding lines go into one path with a single stroke, so their faint colour is laid down
    // once.
    for (double y = top + 8; y < top + h; y += 8) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
    }
    setColor(cr, withAlpha(darken(pal.wall, 0.5), 0.12));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Shadow under the eaves.
    rect(cr, x, top, w, 10);
    fillVertical(cr, hex(0x000000, 0.22), hex(0x000000, 0), top, top + 10);
    cairo_new_path(cr);
    cairo_restore(cr);
    // The foundation is 8 units high. The door, garage doors, porch posts and portico columns end
    // 8 above the ground to stand on it, so a change here has to be made there too.
    rect(cr, x, top + h - 8, w, 8);
    fillOutlined(cr, pal.foundation, ink(pal.foundation), 1.5);
    // The outline waits until the clip is gone, because the clip would cut off the outer half of
    // the line.
    rect(cr, x, top, w, h);
    outline(cr, ink(pal.wall), 2.5);
}

void shingles(cairo_t* cr, const Palette& pal, double top, double bottom, double x0, double x1) {
    // Rows run the full width from x0 to x1 and ignore the slope of the roof, so the caller must
    // clip to the roof shape first.
    for (double y = bottom - 9; y > top; y -= 9) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x1, y);
        // The joints shift from row to row, which keeps them from lining up. Heights above ground
        // are negative, hence the absolute value: y = -66 gives 50.82, an offset of 2.82, and the
        // next row at -75 gives 9.75.
        const double off = std::fmod(std::abs(y) * 0.77, 12.0);
        for (double x = x0 + off; x < x1; x += 14) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y + 9);
        }
    }
    setColor(cr, withAlpha(darken(pal.roof, 0.45), 0.45));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// Holes with bare rafters, slipped tiles and moss on a roof area that is already clipped.
void roofDamage(cairo_t* cr, Rng& rng, const Palette& pal, double x0, double x1, double top, double bottom) {
    // A 130-wide roof gets two holes. The area must be wider than 40 and taller than about 15.4,
    // or the ranges below turn over; the narrowest caller is the turret at 48, which leaves 8
    // units to choose from.
    const int holes = 1 + static_cast<int>((x1 - x0) / 110);
    for (int i = 0; i < holes; ++i) {
        const double cx = rng.uniform(x0 + 20, x1 - 20), cy = rng.uniform(top + (bottom - top) * 0.35, bottom - 10);
        const double r = rng.uniform(10, 16);
        blob(cr, rng, cx, cy, r);
        setColor(cr, hex(0x241C17));
        cairo_fill_preserve(cr);
        // The hole itself becomes a second clip inside the roof clip, so the rafters show only
        // through it. Restoring removes this inner clip and keeps the outer one for the next hole.
        cairo_save(cr);
        cairo_clip(cr);
        for (double x = cx - r; x < cx + r; x += 7) {
            cairo_move_to(cr, x, cy - r);
            cairo_line_to(cr, x + 3, cy + r);
        }
        setColor(cr, hex(0x8B6A45));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    for (int i = 0; i < 5; ++i) {
        const double cx = rng.uniform(x0 + 8, x1 - 8), cy = rng.uniform(top + 4, bottom - 4);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, rng.uniform(-0.6, 0.6));
        rect(cr, -6, -4, 12, 8);
        fillOutlined(cr, lighten(pal.roof, 0.15), ink(pal.roof), 1);
        cairo_restore(cr);
    }
    for (int i = 0; i < 3; ++i) {
        blob(cr, rng, rng.uniform(x0, x1), rng.uniform(top, bottom), rng.uniform(7, 13));
        fillFlat(cr, hex(0x6E7F3A, 0.55));
    }
}

// Lighter at the ridge and darker at the eaves. The two heights should match the shape already in
// the path, which stays there for the clip that follows in the larger roofs.
void roofFill(cairo_t* cr, const Palette& pal, double top, double bottom) {
    fillVertical(cr, lighten(pal.roof, 0.15), darken(pal.roof, 0.12), top, bottom);
}

// A gable end facing us: a wall triangle framed by the two roof slopes.
void frontGable(cairo_t* cr, const Palette& pal, Rng* damage, double x, double top, double w, double rise) {
    // The roof reaches 10 units past the wall on both sides and 5 below its top. At level 1 the
    // 130-wide body has a rise of 59.8, so the roof peaks 68.8 above the wall top while the wall
    // triangle stops at 46.8; the difference is the visible band of roof.
    const double cx = x + w / 2, oh = 10;
    polygon(cr, {x - oh, top + 5, cx, top - rise - 9, x + w + oh, top + 5});
    roofFill(cr, pal, top - rise - 9, top + 5);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    shingles(cr, pal, top - rise - 9, top + 5, x - oh, x + w + oh);
    // Damage goes over the whole triangle, but the wall triangle painted next covers the middle,
    // so it remains visible only on the two sloping bands.
    if (damage) roofDamage(cr, *damage, pal, x, x + w, top - rise, top);
    cairo_restore(cr);
    outline(cr, ink(pal.roof), 2.5);
    const double t = 13;
    polygon(cr, {x + t * 0.6, top, cx, top - rise + t, x + w - t * 0.6, top});
    fillVertical(cr, lighten(pal.wall, 0.18), pal.wall, top - rise, top);
    outline(cr, ink(pal.wall), 2);
    // Round attic vent.
    const double vr = std::min(10.0, rise * 0.2);
    // The vent radius is a fifth of the rise with a limit of 10. The cross gable, with a rise of
    // 48, gets 9.6.
    circle(cr, cx, top - rise * 0.38, vr);
    fillOutlined(cr, pal.trim, ink(pal.trim), 1.5);
    circle(cr, cx, top - rise * 0.38, vr * 0.62);
    fillFlat(cr, damage ? hex(0x2B2B2B) : darken(pal.glass, 0.1));
}

// A ridge parallel to the front: a trapezoid of shingles.
void sideGable(cairo_t* cr, const Palette& pal, Rng* damage, double x, double top, double w, double rise) {
    // The ends slope in by 90% of the rise, but at most 30% of the width, so at least 40% of the
    // width remains as ridge. A 74-wide wing with a rise of 30 would want 27 and is held to 22.2,
    // leaving a ridge of 29.6.
    const double oh = 10, inset = std::min(rise * 0.9, w * 0.3);
    polygon(cr, {x - oh, top + 5, x + inset, top - rise, x + w - inset, top - rise, x + w + oh, top + 5});
    roofFill(cr, pal, top - rise, top + 5);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    shingles(cr, pal, top - rise, top + 5, x - oh, x + w + oh);
    if (damage) roofDamage(cr, *damage, pal, x, x + w, top - rise, top);
    cairo_restore(cr);
    outline(cr, ink(pal.roof), 2.5);
    // Ridge cap.
    cairo_move_to(cr, x + inset, top - rise);
    cairo_line_to(cr, x + w - inset, top - rise);
    setColor(cr, darken(pal.roof, 0.35));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// ---- openings ------------------------------------------------------------------------------

enum class Pane { Clear, Boarded, Broken };

void planks(cairo_t* cr, Rng& rng, double x, double y, double w, double h) {
    for (int i = 0; i < 2; ++i) {
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        // The two planks tilt in opposite directions and so cross. Half the diagonal plus 1 is
        // their half length, which reaches about to the corners of the opening.
        cairo_rotate(cr, (i == 0 ? 1 : -1) * rng.uniform(0.35, 0.75));
        const double len = std::hypot(w, h) * 0.5 + 1;
        rect(cr, -len, -4, len * 2, 8);
        fillOutlined(cr, i == 0 ? hex(0xA5825A) : hex(0x92714C), hex(0x4E3B27), 1.2);
        circle(cr, -len + 4, 0, 1.2);
        circle(cr, len - 4, 0, 1.2);
        fillFlat(cr, hex(0x3A3A3A));
        cairo_restore(cr);
    }
}

void window(cairo_t* cr, const Palette& pal, Rng* damage, double x, double y, double w, double h, bool shutters) {
    Pane pane = Pane::Clear;
    // A ruined window is boarded up 55% of the time and broken otherwise. The draws come from the
    // generator shared by the whole house, so adding or removing one changes the damage painted
    // afterwards.
    if (damage) pane = damage->chance(0.55) ? Pane::Boarded : Pane::Broken;
    if (shutters) {
        for (int side = 0; side < 2; ++side) {
            cairo_save(cr);
            const double sx = side == 0 ? x - 12 : x + w + 2;
            // A loose shutter turns about the middle of its top edge. The signs differ by side so
            // that both swing outwards, away from the glass.
            if (damage && damage->chance(0.35)) {
                cairo_translate(cr, sx + 5, y);
                cairo_rotate(cr, side == 0 ? 0.25 : -0.25);
                cairo_translate(cr, -(sx + 5), -y);
            }
            roundedRect(cr, sx, y, 10, h, 2);
            fillOutlined(cr, pal.shutter, ink(pal.shutter), 1.5);
            for (double ly = y + 5; ly < y + h - 2; ly += 5) {
                cairo_move_to(cr, sx + 2, ly);
                cairo_line_to(cr, sx + 8, ly);
            }
            setColor(cr, withAlpha(darken(pal.shutter, 0.4), 0.6));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    }
    // The frame is 3 units wider than the glass on all sides and is painted first, so the pane
    // covers its middle.
    rect(cr, x - 3, y - 3, w + 6, h + 6);
    fillOutlined(cr, pal.trim, ink(pal.trim), 1.5);
    rect(cr, x, y, w, h);
    if (pane == Pane::Clear) {
        fillVertical(cr, lighten(pal.glass, 0.35), darken(pal.glass, 0.1), y, y + h);
        // The pane is still in the path after the gradient and would be filled again with the
        // slanted reflection.
        cairo_new_path(cr);
        cairo_save(cr);
        rect(cr, x, y, w, h);
        cairo_clip(cr);
        polygon(cr, {x + w * 0.15, y + h, x + w * 0.55, y, x + w * 0.8, y, x + w * 0.4, y + h});
        fillFlat(cr, hex(0xFFFFFF, 0.35));
        cairo_restore(cr);
    } else {
        fillFlat(cr, pal.glass);
    }
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_move_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    setColor(cr, pane == Pane::Clear ? pal.trim : darken(pal.trim, 0.3));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Boards go on after the glazing bars, so they lie in front of them.
    if (pane == Pane::Boarded) planks(cr, *damage, x - 2, y, w + 4, h);
    if (pane == Pane::Broken) {
        const double cx = x + damage->uniform(w * 0.3, w * 0.7), cy = y + damage->uniform(h * 0.3, h * 0.7);
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3 + damage->uniform(0, 0.5);
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + std::cos(a) * w * 0.6, cy + std::sin(a) * h * 0.6);
        }
        cairo_save(cr);
        rect(cr, x, y, w, h);
        cairo_clip(cr);
        setColor(cr, hex(0xC9D6DD, 0.8));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // Sill.
    rect(cr, x - 5, y + h + 2, w + 10, 4);
    fillOutlined(cr, pal.trim, ink(pal.trim), 1.2);
}

void flowerBox(cairo_t* cr, Rng& rng, const Palette& pal, double x, double y, double w) {
    const Rgb colours[] = {hex(0xFF6B6B), hex(0xFFD166), hex(0xF78FB3), hex(0xFFFFFF)};
    for (int i = 0; i < 6; ++i) {
        // Six blooms run from 3 units inside one end to 3 inside the other, 5.6 apart in a 34-wide
        // box. The box is painted over them afterwards and hides their lower edges.
        circle(cr, x + 3 + i * (w - 6) / 5, y - 1 + rng.uniform(-1.5, 1.5), 3.2);
        fillFlat(cr, colours[rng.range(0, 4)]);
    }
    roundedRect(cr, x, y, w, 7, 2);
    fillOutlined(cr, pal.shutter, ink(pal.shutter), 1.2);
}

void door(cairo_t* cr, const Palette& pal, Rng* damage, double cx, double ground) {
    // The door stands on the foundation. With the ground at 0 it runs from -58 to -8, and its
    // frame tops out at -62, exactly one storey.
    const double w = 32, h = 50, x = cx - w / 2, y = ground - 8 - h;
    // Frame and step.
    roundedRect(cr, x - 4, y - 4, w + 8, h + 6, 8);
    fillOutlined(cr, pal.trim, ink(pal.trim), 1.5);
    rect(cr, x - 8, ground - 8, w + 16, 6);
    fillOutlined(cr, lighten(pal.foundation, 0.2), ink(pal.foundation), 1.2);
    cairo_save(cr);
    // Only the leaf leans, turning about its top left corner; the frame is already painted. The
    // planks come after the restore and stay in line with the frame.
    if (damage) {
        cairo_translate(cr, x, y);
        cairo_rotate(cr, 0.05);
        cairo_translate(cr, -x, -y);
    }
    roundedRect(cr, x, y, w, h, 6);
    fillVertical(cr, lighten(pal.door, 0.12), darken(pal.door, 0.1), y, y + h);
    outline(cr, ink(pal.door), 2);
    roundedRect(cr, x + 5, y + 6, w - 10, 12, 3);
    fillFlat(cr, damage ? hex(0x2B2B2B) : lighten(pal.glass, 0.3));
    roundedRect(cr, x + 5, y + 24, w / 2 - 7, h - 30, 2);
    roundedRect(cr, x + w / 2 + 2, y + 24, w / 2 - 7, h - 30, 2);
    outline(cr, withAlpha(darken(pal.door, 0.35), 0.7), 1.2);
    circle(cr, x + w - 7, y + h * 0.6, 2.3);
    fillFlat(cr, hex(0xE9B949));
    cairo_restore(cr);
    if (damage) planks(cr, *damage, x - 2, y + 10, w + 4, h - 16);
    else {
        // Porch lamp.
        roundedRect(cr, x + w + 8, y + 6, 6, 10, 2);
        fillOutlined(cr, hex(0xFFE08A), hex(0x6B5A2A), 1);
    }
}

// ---- parts of the house --------------------------------------------------------------------

void chimney(cairo_t* cr, const Palette& pal, Rng* damage, double x, double roofTop, double base, bool smoke) {
    // The stack rises 14 above the given roof height and is painted down to the eaves. The main
    // roof, painted later, hides the lower part, so the chimney needs no cut to match the slope.
    const double w = 20, top = roofTop - 14;
    const Rgb brick = damage ? hex(0x8C5A48) : hex(0xB5533C);
    rect(cr, x, top, w, base - top);
    fillOutlined(cr, brick, ink(brick), 2);
    cairo_save(cr);
    rect(cr, x, top, w, base - top);
    cairo_clip(cr);
    for (double y = top + 6; y < base; y += 6) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        const double off = (static_cast<int>((y - top) / 6) % 2) * 5;
        for (double bx = x + off; bx < x + w; bx += 10) {
            cairo_move_to(cr, bx, y);
            cairo_line_to(cr, bx, y + 6);
        }
    }
    setColor(cr, withAlpha(hex(0xF3E1D0), 0.45));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    if (damage) {
        // A ruin gets a jagged top and leaves here, so the cap and smoke below belong to sound
        // houses whatever the smoke argument says.
        polygon(cr, {x - 3, top, x + 5, top - 6, x + 9, top - 1, x + 14, top - 8, x + w + 3, top});
        fillOutlined(cr, brick, ink(brick), 1.5);
        return;
    }
    rect(cr, x - 3, top - 5, w + 6, 6);
    fillOutlined(cr, hex(0x6E6E6E), hex(0x3A3A3A), 1.5);
    if (smoke) {
        // Offsets from the chimney top and a radius for each puff. The highest reaches 42 + 11 =
        // 53 units above the stack, which is what the extra height reserved in paintInto() has to
        // hold.
        const double puffs[][3] = {{0, -14, 7}, {8, -26, 9}, {3, -42, 11}};
        for (const auto& p : puffs) {
            circle(cr, x + w / 2 + p[0], top + p[1], p[2]);
            fillFlat(cr, hex(0xFFFFFF, 0.55));
        }
    }
}

void dormer(cairo_t* cr, const Palette& pal, Rng* damage, double cx, double base) {
    // The base is given slightly above the eaves, so the dormer has to be painted after the main
    // roof it stands on. Its own roof follows the window and covers the top edge of the wall.
    const double w = 34, h = 24, x = cx - w / 2, top = base - h;
    rect(cr, x, top, w, h);
    fillOutlined(cr, pal.wall, ink(pal.wall), 2);
    window(cr, pal, damage, x + 8, top + 5, w - 16, h - 9, false);
    polygon(cr, {x - 5, top + 3, cx, top - 16, x + w + 5, top + 3});
    roofFill(cr, pal, top - 16, top + 3);
    outline(cr, ink(pal.roof), 2);
}

void porch(cairo_t* cr, const Palette& pal, Rng* damage, double cx, double w, double ground) {
    const double x = cx - w / 2, roofY = ground - kStoryH * 0.86;
    const double postH = ground - 8 - roofY;
    rect(cr, x - 6, ground - 10, w + 12, 6);
    fillOutlined(cr, hex(0xC9A77C), hex(0x6B5033), 1.5);
    // Either count leaves a middle bay for the door. At the usual width of 124 the four posts
    // start at -60, -22.7, 14.7 and 52 from the centre. With two posts the only bay is the middle
    // one, so there is no railing.
    const int posts = w > 120 ? 4 : 2;
    std::vector<double> px;
    for (int i = 0; i < posts; ++i) px.push_back(x + 2 + i * (w - 12) / (posts - 1));
    // Railing between the posts, open in the middle for the steps.
    for (int i = 0; i + 1 < posts; ++i) {
        const double a = px[i] + 8, b = px[i + 1];
        const double mid = (a + b) / 2;
        // The middle bay is centred on the door and is skipped. The neighbouring bays have their
        // middles about 33 units away and get a railing.
        if (std::abs(mid - cx) < 20) continue;
        cairo_move_to(cr, a, ground - 30);
        cairo_line_to(cr, b, ground - 30);
        for (double bx = a + 4; bx < b; bx += 7) {
            if (damage && damage->chance(0.3)) continue;
            cairo_move_to(cr, bx, ground - 30);
            cairo_line_to(cr, bx, ground - 10);
        }
        setColor(cr, pal.trim);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    for (size_t i = 0; i < px.size(); ++i) {
        cairo_save(cr);
        // The first post of a ruin leans about its foot, so the bottom stays on the porch floor.
        if (damage && i == 0) {
            cairo_translate(cr, px[i] + 4, ground - 10);
            cairo_rotate(cr, -0.12);
            cairo_translate(cr, -(px[i] + 4), -(ground - 10));
        }
        rect(cr, px[i], roofY, 8, postH);
        fillOutlined(cr, pal.trim, ink(pal.trim), 1.5);
        cairo_restore(cr);
    }
    cairo_save(cr);
    // Roof, tiles and beam share this rotation about the left end, so they sag together. Across
    // 124 units the right end drops a little over 4.
    if (damage) {
        cairo_translate(cr, x, roofY);
        cairo_rotate(cr, 0.035);
        cairo_translate(cr, -x, -roofY);
    }
    polygon(cr, {x - 10, roofY + 2, x + 4, roofY - 14, x + w - 4, roofY - 14, x + w + 10, roofY + 2});
    roofFill(cr, pal, roofY - 14, roofY + 2);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    shingles(cr, pal, roofY - 14, roofY + 2, x - 10, x + w + 10);
    cairo_restore(cr);
    outline(cr, ink(pal.roof), 2);
    rect(cr, x - 6, roofY + 2, w + 12, 4);
    fillOutlined(cr, pal.trim, ink(pal.trim), 1.2);
    cairo_restore(cr);
}

void portico(cairo_t* cr, const Palette& pal, Rng* damage, double cx, double ground, double height) {
    const double w = 84, x = cx - w / 2, top = ground - height;
    for (int i = 0; i < 4; ++i) {
        if (i == 1 || i == 2) {
            // The two inner columns would stand at -12 and 12 from the centre, in front of the
            // door. Both are under 18 and are left out, so the pediment rests on the outer pair.
            if (std::abs((x + 6 + i * (w - 12) / 3) - cx) < 18) continue;
        }
        const double colX = x + i * (w - 12) / 3;
        cairo_save(cr);
        if (damage && i == 3) {
            cairo_translate(cr, colX + 6, ground - 8);
            cairo_rotate(cr, 0.06);
            cairo_translate(cr, -(colX + 6), -(ground - 8));
        }
        rect(cr, colX, top + 4, 12, height - 12);
        // The side-to-side gradient makes the column look round. It is set up after the tilt, so
        // it leans with the column.
        cairo_pattern_t* p = cairo_pattern_create_linear(colX, 0, colX + 12, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.85, 0.85);
        cairo_pattern_add_color_stop_rgb(p, 0.4, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.78, 0.78, 0.8);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern, so this releases ours; leaving it
        // out would leak one pattern per column.
        cairo_pattern_destroy(p);
        outline(cr, hex(0x777777), 1.3);
        cairo_restore(cr);
    }
    polygon(cr, {x - 10, top + 6, cx, top - 26, x + w + 10, top + 6});
    fillVertical(cr, damage ? hex(0xCFC4AE) : hex(0xFFFFFF), damage ? hex(0xA89F8C) : hex(0xE3E3E3), top - 26, top + 6);
    outline(cr, hex(0x6F6F6F), 2);
    rect(cr, x - 10, top + 4, w + 20, 6);
    fillOutlined(cr, damage ? hex(0xBDB39E) : hex(0xF2F2F2), hex(0x6F6F6F), 1.5);
}

void balcony(cairo_t* cr, const Palette& pal, Rng* damage, double cx, double floorY) {
    const double w = 70, x = cx - w / 2;
    rect(cr, x - 4, floorY, w + 8, 6);
    fillOutlined(cr, pal.trim, ink(pal.trim), 1.5);
    cairo_move_to(cr, x, floorY - 20);
    cairo_line_to(cr, x + w, floorY - 20);
    // Balusters stand every 6 units and a ruin loses about a third of them. Rail and balusters
    // share one stroke, so a missing one leaves a gap under an unbroken rail.
    for (double bx = x + 3; bx <= x + w; bx += 6) {
        if (damage && damage->chance(0.35)) continue;
        cairo_move_to(cr, bx, floorY - 20);
        cairo_line_to(cr, bx, floorY);
    }
    setColor(cr, pal.trim);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
}

void bayWindow(cairo_t* cr, const Palette& pal, Rng* damage, double cx, double ground) {
    const double w = 60, h = 44, x = cx - w / 2, y = ground - 14 - h;
    rect(cr, x - 4, y - 4, w + 8, h + 12);
    fillOutlined(cr, darken(pal.wall, 0.06), ink(pal.wall), 2);
    // Three 16-wide panes at steps of 20 start 2 units in and end at 58 of the 60, leaving the
    // same margin on both sides.
    for (int i = 0; i < 3; ++i) window(cr, pal, damage, x + 2 + i * 20, y + 2, 16, h - 6, false);
    polygon(cr, {x - 8, y - 3, x + 4, y - 14, x + w - 4, y - 14, x + w + 8, y - 3});
    roofFill(cr, pal, y - 14, y - 3);
    outline(cr, ink(pal.roof), 1.8);
}

void garageDoor(cairo_t* cr, Rng* damage, double x, double ground, double w, double h) {
    const double y = ground - 8 - h;
    rect(cr, x, y, w, h);
    fillVertical(cr, damage ? hex(0xB9B3A6) : hex(0xF7F7F2), damage ? hex(0x8F887A) : hex(0xD6D6CF), y, y + h);
    outline(cr, hex(0x5E5A52), 2);
    // Three lines divide the door into four panels. Stopping 1 unit short keeps rounding from
    // adding a fourth line on the bottom edge.
    for (double py = y + h / 4; py < y + h - 1; py += h / 4) {
        cairo_move_to(cr, x, py);
        cairo_line_to(cr, x + w, py);
    }
    setColor(cr, hex(0x8A857A));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    if (damage) {
        const double dx = x + damage->uniform(6, w - 20);
        blob(cr, *damage, dx + 8, y + h * 0.55, 9);
        fillFlat(cr, hex(0x5B3A1E, 0.45));
        // The dark gap fills the left 45% of the second panel from the top, set 1 unit inside its
        // dividing lines.
        rect(cr, x + 2, y + h / 4 + 1, w * 0.45, h / 4 - 2);
        fillFlat(cr, hex(0x2A2622));
    }
}

void tree(cairo_t* cr, Rng& rng, bool dead, double x, double ground, double size) {
    rect(cr, x - size * 0.09, ground - size * 1.1, size * 0.18, size * 1.1);
    fillOutlined(cr, hex(0x8A5A3B), hex(0x4A2F1E), 1.5);
    if (dead) {
        // Bare branches and a few brown tufts replace the crown, and the branch ends here. A dead
        // tree uses more random draws than a live one, which shifts later choices from the same
        // generator.
        for (int i = 0; i < 5; ++i) {
            const double by = ground - size * rng.uniform(0.8, 1.4);
            cairo_move_to(cr, x, by);
            cairo_line_to(cr, x + rng.uniform(-size * 0.6, size * 0.6), by - size * rng.uniform(0.2, 0.5));
        }
        setColor(cr, hex(0x5E4330));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            circle(cr, x + rng.uniform(-size * 0.4, size * 0.4), ground - size * rng.uniform(1.2, 1.6), size * 0.2);
            fillFlat(cr, hex(0xA0904A, 0.7));
        }
        return;
    }
    const double cy = ground - size * 1.45;
    const double offs[][3] = {{-0.35, 0.15, 0.45}, {0.35, 0.15, 0.45}, {0, -0.2, 0.55}, {0, 0.25, 0.45}};
    // The four circles go into one path, so they share one gradient and read as a single crown.
    // For size 40 the top lies 88 units above the ground: 58 to the centre, 8 up and a radius of
    // 22.
    for (const auto& o : offs) circle(cr, x + o[0] * size, cy + o[1] * size, o[2] * size);
    fillRadial(cr, hex(0x8FD16A), hex(0x3E8E3A), x - size * 0.2, cy - size * 0.3, size * 1.1);
    outline(cr, hex(0x2C5E2A), 2);
    for (int i = 0; i < 4; ++i) {
        circle(cr, x + rng.uniform(-size * 0.4, size * 0.4), cy + rng.uniform(-size * 0.35, size * 0.25), size * 0.08);
        fillFlat(cr, hex(0xFFFFFF, 0.18));
    }
}

void bush(cairo_t* cr, Rng& rng, bool dead, double x, double ground, double r) {
    for (int i = -1; i <= 1; ++i) circle(cr, x + i * r * 0.7, ground - r * (i == 0 ? 0.9 : 0.6), r * (i == 0 ? 0.85 : 0.65));
    if (dead) fillRadial(cr, hex(0xA48A55), hex(0x6D5634), x - r * 0.3, ground - r, r * 1.6);
    else fillRadial(cr, hex(0x7FCB5B), hex(0x3A8A35), x - r * 0.3, ground - r, r * 1.6);
    outline(cr, dead ? hex(0x4C3B22) : hex(0x2D6A2A), 1.6);
    if (!dead) {
        const Rgb colours[] = {hex(0xFF6B8A), hex(0xFFD166), hex(0xFFFFFF), hex(0xC77DFF)};
        // One colour is drawn for the whole bush, so its four blooms match. A dead bush takes
        // nothing from the generator.
        const Rgb c = colours[rng.range(0, 4)];
        for (int i = 0; i < 4; ++i) {
            circle(cr, x + rng.uniform(-r, r), ground - rng.uniform(r * 0.4, r * 1.4), 2.2);
            fillFlat(cr, c);
        }
    }
}

void hedge(cairo_t* cr, Rng* damage, double x, double ground, double w) {
    if (damage) {
        // Overgrown: ragged and brown.
        for (double hx = x + 6; hx < x + w - 4; hx += 9) blob(cr, *damage, hx, ground - 12, damage->uniform(8, 13));
        fillVertical(cr, hex(0x9A8F4E), hex(0x6A5F33), ground - 26, ground);
        outline(cr, hex(0x4C4322), 1.4);
        return;
    }
    roundedRect(cr, x, ground - 20, w, 20, 9);
    fillVertical(cr, hex(0x6CC04A), hex(0x3B8A34), ground - 20, ground);
    outline(cr, hex(0x2D6A2A), 1.6);
}

void weeds(cairo_t* cr, Rng& rng, double x0, double x1, double ground, double height) {
    // The random step is at least 3, so the loop moves on, and blades stand unevenly. They reach
    // 40 to 100% of the given height.
    for (double x = x0; x < x1; x += rng.uniform(3, 7)) {
        const double h = rng.uniform(height * 0.4, height);
        cairo_move_to(cr, x, ground);
        cairo_curve_to(cr, x, ground - h * 0.5, x + rng.uniform(-6, 6), ground - h * 0.8, x + rng.uniform(-8, 8), ground - h);
    }
    setColor(cr, hex(0x7D8A3A));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
}

void fence(cairo_t* cr, Rng* damage, double x0, double x1, double gapL, double gapR, double y) {
    const Rgb wood = damage ? hex(0x9C9180) : hex(0xFFFFFF);
    const Rgb line = damage ? hex(0x4E463B) : hex(0x8A8A8A);
    for (int side = 0; side < 2; ++side) {
        // The fence is two runs, from x0 to gapL and from gapR to x1, with the opening left for
        // the garden path. A run under 10 units is dropped, as it has no room for pickets.
        const double a = side == 0 ? x0 : gapR, b = side == 0 ? gapL : x1;
        if (b - a < 10) continue;
        const double sag = damage ? 3 : 0;
        cairo_move_to(cr, a, y - 12);
        cairo_curve_to(cr, (a + b) / 2, y - 12 + sag, (a + b) / 2, y - 12 + sag, b, y - 12 + (damage ? 4 : 0));
        setColor(cr, line);
        cairo_set_line_width(cr, 4.5);
        // The rail is stroked twice on the same path: 4.5 wide in the line colour, then 2.5 in the
        // wood colour. That leaves an edge of 1 unit on both sides.
        cairo_stroke_preserve(cr);
        setColor(cr, wood);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        for (double x = a; x < b; x += 10) {
            if (damage && damage->chance(0.25)) continue;
            cairo_save(cr);
            cairo_translate(cr, x + 3, y);
            if (damage) cairo_rotate(cr, damage->uniform(-0.3, 0.3));
            polygon(cr, {-3, 0, -3, -19, 0, -23, 3, -19, 3, 0});
            fillOutlined(cr, wood, line, 1.2);
            cairo_restore(cr);
        }
    }
}

void fountain(cairo_t* cr, bool dry, double cx, double ground) {
    ellipse(cr, cx, ground, 26, 8);
    fillOutlined(cr, hex(0xBFC4C9), hex(0x5E656B), 1.8);
    ellipse(cr, cx, ground - 2, 20, 5);
    fillFlat(cr, dry ? hex(0x6B6152) : hex(0x7CC6F0));
    rect(cr, cx - 3, ground - 22, 6, 20);
    fillOutlined(cr, hex(0xBFC4C9), hex(0x5E656B), 1.2);
    if (!dry) {
        // The values -1 and 1 mirror one water arc to the left and right of the spout.
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, cx, ground - 22);
            cairo_curve_to(cr, cx + s * 8, ground - 34, cx + s * 16, ground - 22, cx + s * 18, ground - 4);
        }
        setColor(cr, hex(0xCDEBFA, 0.9));
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
}

// ---- the whole house ------------------------------------------------------------------------

struct Block {
    double x, w, h;  // left edge, width, wall height (ground at 0)
};

void paintInto(cairo_t* cr, const HouseLook& look) {
    // Everything from here on follows from the look alone, apart from the fixed picture size.
    const Plan plan = planFor(look.level, look.colour);
    const Palette pal = paletteFor(look.colour, look.ruined);
    // The layout seed leaves out the ruined flag and the ruin seed includes it. The two states of
    // a house thus begin with the same layout draws and share the size of the left tree, but later
    // draws part ways because dead and live plants use different amounts.
    Rng layout = Rng::forName("house-" + std::to_string(look.level) + "-" + std::to_string(look.colour));
    Rng ruinRng = Rng::forName(houseKey(look));
    Rng* damage = look.ruined ? &ruinRng : nullptr;

    const double wallH = plan.stories * kStoryH;
    const double wingW = 74, garageW = plan.doubleGarage ? 118 : 86, turretW = 48;
    Block body{-plan.bodyW / 2, plan.bodyW, wallH};
    std::vector<Block> leftBlocks, rightBlocks;
    double right = body.x + body.w, left = body.x;
    Block rightWing{}, leftWing{}, garage{}, turret{};
    // Blocks are added outwards with left and right as moving edges, so the order decides who
    // stands next to whom. At level 18 the body ends at 106.5, the right wing at 180.5 and the
    // garage at 298.5. The turret overlaps the left wing by 14.
    if (plan.rightWing) { rightWing = {right, wingW, kStoryH * 1.6}; right += wingW; }
    if (plan.garage) { garage = {right, garageW, kStoryH * 0.95}; right += garageW; }
    if (plan.leftWing) { leftWing = {left - wingW, wingW, kStoryH * 1.05}; left -= wingW; }
    if (plan.turret) { turret = {left - turretW + 14, turretW, wallH + 28}; left = turret.x; }

    // A side gable's rise stops at 64, which is reached at a body width of 200, so wide mansions
    // do not grow ever taller roofs.
    const double mainRise = plan.roof == Roof::FrontGable ? plan.bodyW * 0.46 : std::min(plan.bodyW * 0.32, 64.0);
    double top = -(wallH + mainRise + 24);
    // Heights are negative, so the smaller value is the higher one. The turret needs 84 units
    // above its wall for cone and flagpole, and gets 86.
    if (plan.turret) top = std::min(top, -(turret.h + 86));
    // Room for smoke: at level 10 it reaches about 118 above the eaves, while the rise of 55.4
    // plus 24 plus 40 gives 119.4.
    if (plan.chimneys) top -= 40;
    const double margin = plan.trees ? 36 : 26;
    const double minX = left - margin, maxX = right + margin, bottom = 46;
    // A garage on one side makes the house lopsided. At level 18 it spans -250.5 to 334.5 with
    // margins, so a shift of -42 centres it.
    const double shift = -(minX + maxX) / 2;
    const double totalW = maxX - minX, totalH = bottom - top;
    // The tighter of width and height decides, less 8 pixels at the sides and 6 at top and bottom.
    // The limit of 1.75 keeps small houses from being blown up to the size of large ones.
    const double s = std::min({(kHouseWidth - 16) / totalW, (kHouseHeight - 12) / totalH, 1.75});

    cairo_save(cr);
    // Cairo applies the last transform first: points are shifted in house units, then scaled, then
    // moved to the picture's middle. That is why the vertical offset is multiplied by s and the
    // shift is not.
    cairo_translate(cr, kHouseWidth / 2.0, kHouseHeight / 2.0 - (top + bottom) / 2 * s);
    cairo_scale(cr, s, s);
    cairo_translate(cr, shift, 0);

    // Lawn.
    const double lawnL = left - margin + 6, lawnR = right + margin - 6;
    groundShadow(cr, (lawnL + lawnR) / 2, 22, (lawnR - lawnL) / 2 + 8, 30, 0.25);
    ellipse(cr, (lawnL + lawnR) / 2, 14, (lawnR - lawnL) / 2, 30);
    fillVertical(cr, pal.lawnTop, pal.lawnBottom, -16, 44);
    outline(cr, darken(pal.lawnBottom, 0.35), 2);
    {
        cairo_save(cr);
        ellipse(cr, (lawnL + lawnR) / 2, 14, (lawnR - lawnL) / 2, 30);
        cairo_clip(cr);
        // The grass has a generator of its own, so changing the number of tufts leaves the trees,
        // bushes and damage as they were.
        Rng tufts = Rng::forName("lawn-" + houseKey(look));
        for (int i = 0; i < 40; ++i) {
            const double x = tufts.uniform(lawnL, lawnR), y = tufts.uniform(-8, 40);
            cairo_move_to(cr, x - 2, y);
            cairo_line_to(cr, x, y - 4);
            cairo_line_to(cr, x + 2, y);
        }
        setColor(cr, withAlpha(darken(pal.lawnBottom, 0.25), 0.6));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        if (damage) {
            for (int i = 0; i < 5; ++i) {
                blob(cr, ruinRng, ruinRng.uniform(lawnL + 20, lawnR - 20), ruinRng.uniform(4, 34), ruinRng.uniform(10, 20));
                fillFlat(cr, hex(0x8B6B47, 0.75));
            }
        }
        cairo_restore(cr);
    }

    // Trees behind the house.
    if (plan.trees) {
        // The trees stand 18 units beyond the outermost blocks. Painted before the walls, they are
        // partly hidden by the house.
        tree(cr, layout, look.ruined, left - 18, -4, 40 + layout.uniform(0, 8));
        tree(cr, layout, look.ruined, right + 18, -4, 36 + layout.uniform(0, 10));
    }

    // Chimneys stand behind the roofs.
    const double roofBase = -wallH;
    if (plan.chimneys >= 1) {
        // The chimney moves a little towards the middle under a front gable.
        const double cx = body.x + body.w * (plan.roof == Roof::FrontGable ? 0.7 : 0.74);
        chimney(cr, pal, damage, cx, roofBase - mainRise * 0.92, roofBase, !look.ruined);
    }
    if (plan.chimneys >= 2) chimney(cr, pal, damage, body.x + body.w * 0.18, roofBase - mainRise * 0.95, roofBase, false);

    auto sideBlock = [&](const Block& b, double rise, int windows) {
        const double t = -b.h;
        wall(cr, pal, b.x, t, b.w, b.h);
        if (damage) weather(cr, ruinRng, b.x, t, b.w, b.h);
        sideGable(cr, pal, damage, b.x, t, b.w, rise);
        // A second window row needs a wall over 86.8 high. The right wing at 99.2 has one and the
        // left at 65.1 does not.
        const int rows = b.h > kStoryH * 1.4 ? 2 : 1;
        for (int r = 0; r < rows; ++r)
            for (int i = 0; i < windows; ++i) {
                // Windows are 24 wide and centred on equal divisions of the wall: in a 74-wide
                // wing two of them start 12.7 and 37.3 from its left edge.
                const double wx = b.x + (i + 1) * b.w / (windows + 1) - 12;
                window(cr, pal, damage, wx, t + 14 + r * (b.h - 8) / rows, 24, 30, false);
            }
    };

    // Wings, garage and turret come before the main body, so the overhang of the main roof lies
    // over its neighbours.
    if (plan.leftWing) sideBlock(leftWing, 30, 2);
    if (plan.rightWing) sideBlock(rightWing, 30, 2);
    if (plan.garage) {
        const double t = -garage.h;
        wall(cr, pal, garage.x, t, garage.w, garage.h);
        if (damage) weather(cr, ruinRng, garage.x, t, garage.w, garage.h);
        sideGable(cr, pal, damage, garage.x, t, garage.w, 26);
        if (plan.doubleGarage) {
            garageDoor(cr, damage, garage.x + 10, 0, 54, 40);
            garageDoor(cr, damage, garage.x + garage.w - 64, 0, 54, 40);
        } else {
            garageDoor(cr, damage, garage.x + 14, 0, garage.w - 28, 40);
        }
    }
    if (plan.turret) {
        const double t = -turret.h;
        wall(cr, pal, turret.x, t, turret.w, turret.h);
        if (damage) weather(cr, ruinRng, turret.x, t, turret.w, turret.h);
        polygon(cr, {turret.x - 8, t + 4, turret.x + turret.w / 2, t - 70, turret.x + turret.w + 8, t + 4});
        roofFill(cr, pal, t - 70, t + 4);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        shingles(cr, pal, t - 70, t + 4, turret.x - 8, turret.x + turret.w + 8);
        if (damage) roofDamage(cr, ruinRng, pal, turret.x, turret.x + turret.w, t - 50, t);
        cairo_restore(cr);
        outline(cr, ink(pal.roof), 2.5);
        // The pole and its pennant in the door colour mark a sound house; a ruined turret keeps
        // the bare cone.
        if (!look.ruined) {
            cairo_move_to(cr, turret.x + turret.w / 2, t - 70);
            cairo_line_to(cr, turret.x + turret.w / 2, t - 84);
            setColor(cr, hex(0x555555));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            polygon(cr, {turret.x + turret.w / 2, t - 84, turret.x + turret.w / 2 + 12, t - 80, turret.x + turret.w / 2, t - 76});
            fillFlat(cr, pal.door);
        }
        // The turret wall is 152 high and the rows are 48.4 apart. The lowest window ends 140.7
        // below the wall top, just above the foundation that begins at 144.
        for (int f = 0; f < 3; ++f) window(cr, pal, damage, turret.x + turret.w / 2 - 9, t + 14 + f * kStoryH * 0.78, 18, 30, false);
    }

    // Main body and its roof.
    wall(cr, pal, body.x, -wallH, body.w, wallH);
    if (damage) weather(cr, ruinRng, body.x, -wallH, body.w, wallH);
    if (plan.roof == Roof::FrontGable) frontGable(cr, pal, damage, body.x, -wallH, body.w, mainRise);
    else sideGable(cr, pal, damage, body.x, -wallH, body.w, mainRise);
    // The cross gable is 84 wide and centred on the door. It needs the side gable already painted
    // behind it.
    if (plan.crossGable) frontGable(cr, pal, damage, -42, -wallH, 84, 48);
    if (plan.dormers) {
        const double d = plan.bodyW * 0.3;
        dormer(cr, pal, damage, -d, -wallH - 6);
        dormer(cr, pal, damage, d, -wallH - 6);
    }

    // Openings: door in the middle, windows spread out on both sides.
    const bool shutters = plan.shutters;
    const double winW = 28, winH = 36;
    // 34 units on both sides of the middle are kept for the door and its surroundings. A width of
    // 130 leaves 31, which divides to zero, so the lower limit of one window a side applies.
    const int perSide = std::max(1, static_cast<int>((plan.bodyW / 2 - 34) / 46));
    const double outer = plan.bodyW / 2 - winW / 2 - (shutters ? 15 : 7);
    std::vector<double> columns;
    for (int i = 0; i < perSide; ++i) {
        // The outer limit keeps the window and its shutter on the wall. At level 1 with shutters
        // the even spacing asks for 49.5, but the limit of 65 - 14 - 15 gives 36.
        const double off = std::min(outer, 34 + (i + 0.5) * (plan.bodyW / 2 - 34) / perSide);
        columns.push_back(-off);
        columns.push_back(off);
    }
    // Offsets were added in pairs from the middle outwards. The bay window relies on the first
    // column being the leftmost.
    std::sort(columns.begin(), columns.end());
    const bool boxes = !look.ruined && layout.chance(0.7);
    for (int floor = 0; floor < plan.stories; ++floor) {
        const double fy = -(floor + 1) * kStoryH + 14;
        for (size_t i = 0; i < columns.size(); ++i) {
            const double cx = columns[i];
            // The bay window is painted in this place after the loop.
            if (floor == 0 && plan.bay && i == 0) continue;
            window(cr, pal, damage, cx - winW / 2, fy, winW, winH, shutters);
            if (floor == 0 && boxes) flowerBox(cr, layout, pal, cx - winW / 2 - 3, fy + winH + 5, winW + 6);
        }
        // The middle of the upper floor holds an ordinary window unless a balcony or portico calls
        // for the French window below, which uses the same spot.
        if (floor == 1 && !plan.balcony && !plan.portico) window(cr, pal, damage, -winW / 2, fy, winW, winH, shutters);
    }
    if (plan.bay) bayWindow(cr, pal, damage, columns.front(), 0);
    if (plan.balcony || plan.portico) {
        // French window over the door.
        window(cr, pal, damage, -16, -2 * kStoryH + 10, 32, 46, false);
    }
    door(cr, pal, damage, 0, 0);
    // The porch, balcony and portico stand in front of the door and windows and so follow them.
    if (plan.porch) porch(cr, pal, damage, 0, std::min(plan.bodyW - 16.0, 124.0), 0);
    if (plan.balcony) balcony(cr, pal, damage, 0, -kStoryH);
    if (plan.portico) portico(cr, pal, damage, 0, 0, wallH + 4);

    // Front yard: bushes, path, hedges, fence, fountain.
    polygon(cr, {-14, -2, 14, -2, 26, 42, -26, 42});
    // The path widens from 28 units at the door to 52 at the front, which suggests depth. At the
    // fence line it is close to the 48-unit opening left there.
    fillVertical(cr, look.ruined ? hex(0xA39680) : hex(0xE8D9B8), look.ruined ? hex(0x857866) : hex(0xCDB98F), -2, 42);
    outline(cr, look.ruined ? hex(0x5A5044) : hex(0x9A8462), 1.5);
    const double bushR = 12;
    bush(cr, layout, look.ruined, body.x + 14, 2, bushR);
    bush(cr, layout, look.ruined, body.x + body.w - 14, 2, bushR);
    if (plan.hedges) {
        // The left hedge is 70 long when half the house front is at least 100, and 40 otherwise,
        // to keep it off the path. At level 10 half the front is 129.5, so it runs from -90.5 to
        // -20.5.
        hedge(cr, damage, left - 4, 26, (left + right) / 2 - left - 40 < 60 ? 40 : 70);
        // The right hedge starts at 40, clear of the path, and its length is held between 40 and
        // 100.
        hedge(cr, damage, 40, 26, std::max(40.0, std::min(100.0, right - 60)));
    }
    if (plan.fountain) fountain(cr, look.ruined, left + 40, 34);
    if (plan.fence) fence(cr, damage, lawnL + 26, lawnR - 26, -24, 24, 36);
    if (damage) {
        // The weeds come last so that they grow over everything else: a tall row along the foot of
        // the walls and a shorter one near the front edge of the lawn.
        weeds(cr, ruinRng, left - 6, right + 6, 2, 22);
        weeds(cr, ruinRng, lawnL + 20, lawnR - 20, 40, 16);
    }
    cairo_restore(cr);
}

}  // namespace

std::string houseKey(const HouseLook& look) {
    // A sound house of level 7 and colour 3 gives "hg7c3", a ruined one "hr7c3". The key also
    // seeds the damage and the grass, so a new format would change how the pictures look.
    return std::string("h") + (look.ruined ? "r" : "g") + std::to_string(look.level) + "c" + std::to_string(look.colour);
}

// Nothing is cleared or filled behind the house. The scale comes from kHouseWidth and kHouseHeight
// and not from the canvas, so the caller should pass a canvas of that size.
void paintHouse(Canvas& canvas, const HouseLook& look) { paintInto(canvas.cr(), look); }

}  // namespace art
