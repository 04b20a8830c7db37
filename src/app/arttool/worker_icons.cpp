/*
 * Paints the worker badges, all in a 128 x 128 coordinate space that paintWorker scales to the
 * real canvas. The kind's name drives everything: badgeColour picks the tile colour from it and
 * glyph the symbol, drawn on top of the tile, before the manager's frame and star or the grey
 * version's pause mark are added. Both functions compare the same strings and fall back to the
 * personal look for a name they don't know, so a new kind needs an entry in workerKinds and a
 * branch in each. Within a symbol, later shapes cover earlier ones, so the drawing order matters.
 */
#include "worker_icons.hpp"

#include <cmath>

namespace art {
namespace {

// Uses up the current path, so the next shape starts afresh; fillLine keeps the path until its
// outline is drawn.
void fill(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    cairo_fill(cr);
}

void fillLine(cairo_t* cr, Rgb c, Rgb line = hex(0x2B2B2B), double w = 3) {
    setColor(cr, c);
    cairo_fill_preserve(cr);
    outline(cr, line, w);
}

// Strokes everything gathered in the path at once, which is why several separate lines can share
// one call. The line width is scaled by the transform in force here.
void stroke(cairo_t* cr, Rgb c, double w) {
    setColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

const Rgb kInk = hex(0x2B2B2B);

// Drawn upright around its own origin and then turned about (64, 66); a negative angle leans the
// head to the left. The head spans -34 to -16 and the handle starts at -18, so the head, drawn
// second, hides the joint.
void hammer(cairo_t* cr, double angle) {
    cairo_save(cr);
    cairo_translate(cr, 64, 66);
    cairo_rotate(cr, angle);
    roundedRect(cr, -5, -18, 10, 62, 4);
    fillLine(cr, hex(0xD89B5B), kInk);
    roundedRect(cr, -22, -34, 44, 18, 4);
    fillLine(cr, hex(0x8E99A4), kInk);
    cairo_restore(cr);
}

void glyph(cairo_t* cr, const std::string& kind) {
    if (kind == "handyman") {
        hammer(cr, -0.6);
        cairo_save(cr);
        cairo_translate(cr, 64, 66);
        // The opposite angle to the hammer's, about the same point, makes the two tools cross.
        cairo_rotate(cr, 0.6);
        roundedRect(cr, -6, -8, 12, 52, 5);
        fillLine(cr, hex(0xC9D1D9), kInk);
        // Starts the circle on its own, so no line is drawn to it from an earlier point.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, -18, 17, 0, 2 * M_PI);
        fillLine(cr, hex(0xC9D1D9), kInk);
        // The notch is painted over the ring, not cut out: its blue is close to the handyman's
        // tile colour in badgeColour, so a change to that colour should be matched here.
        cairo_rectangle(cr, -6, -38, 12, 18);
        fill(cr, hex(0x4A90D9));
        cairo_restore(cr);
    } else if (kind == "paintingcrew") {
        roundedRect(cr, 26, 26, 64, 26, 8);
        fillLine(cr, hex(0xFF6B6B), kInk);
        gloss(cr, 26, 26, 64, 26, 8, 0.5);
        // The wire leaves the roller at half its height, 26 + 13 = 39, and ends at (64, 74), the
        // middle of the top of the grip drawn next.
        cairo_move_to(cr, 90, 39);
        cairo_line_to(cr, 100, 39);
        cairo_line_to(cr, 100, 62);
        cairo_line_to(cr, 64, 62);
        cairo_line_to(cr, 64, 74);
        stroke(cr, kInk, 5);
        roundedRect(cr, 58, 74, 12, 32, 5);
        fillLine(cr, hex(0xF4C95D), kInk);
        cairo_move_to(cr, 40, 52);
        cairo_curve_to(cr, 40, 62, 46, 62, 46, 70);
        // The arc goes from (46, 70), where the curve ended, through the bottom to (40, 70);
        // closing the path then runs straight up to (40, 52) on the roller's lower edge.
        cairo_arc(cr, 43, 70, 3, 0, M_PI);
        cairo_close_path(cr);
        fill(cr, hex(0xFF6B6B));
    } else if (kind == "floorlayers") {
        cairo_save(cr);
        cairo_translate(cr, 64, 66);
        // Points are turned first and flattened second, the reverse of the call order. The
        // square's half diagonal, 34 * 1.41 = 48, stays 48 across but becomes about 29 in height,
        // so the floor looks seen at a slant.
        cairo_scale(cr, 1, 0.6);
        cairo_rotate(cr, M_PI / 4);
        cairo_rectangle(cr, -34, -34, 68, 68);
        fillLine(cr, hex(0xD9A066), kInk, 4);
        for (int i = -2; i <= 2; ++i) {
            cairo_move_to(cr, -34, i * 13.6);
            cairo_line_to(cr, 34, i * 13.6);
        }
        stroke(cr, hex(0x8A5A2B), 3);
        for (int i = -2; i <= 2; ++i) {
            // Joints alternate between two positions so that neighbouring rows are staggered. Each
            // one is 13.6 long and begins where the previous row's ends; a negative odd i gives a
            // remainder of -1, which still counts as odd.
            const double x = (i % 2 == 0) ? -10 : 14;
            cairo_move_to(cr, x, i * 13.6 - 6.8);
            cairo_line_to(cr, x, i * 13.6 + 6.8);
        }
        // Stroked before the restore, so the lines are flattened along with the floor.
        stroke(cr, hex(0x8A5A2B), 2.5);
        cairo_restore(cr);
        polygon(cr, {36, 36, 60, 36, 60, 46, 36, 46});
        fillLine(cr, hex(0xC9D1D9), kInk, 2.5);
        roundedRect(cr, 44, 22, 8, 16, 3);
        fillLine(cr, hex(0x4A90D9), kInk, 2.5);
    } else if (kind == "kitchenspecialist") {
        // The steam goes down first, so the knob on the lid covers the lower end of the middle
        // curl.
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 48 + i * 16, 40);
            cairo_curve_to(cr, 42 + i * 16, 32, 54 + i * 16, 26, 48 + i * 16, 18);
        }
        stroke(cr, hex(0xFFFFFF, 0.9), 4);
        roundedRect(cr, 28, 56, 72, 44, 12);
        fillLine(cr, hex(0xE63946), kInk);
        gloss(cr, 28, 56, 72, 44, 12, 0.4);
        roundedRect(cr, 22, 48, 84, 10, 5);
        fillLine(cr, hex(0xADB5BD), kInk);
        roundedRect(cr, 56, 40, 16, 9, 4);
        fillLine(cr, hex(0x495057), kInk, 2.5);
        for (int side = 0; side < 2; ++side) {
            // The handles meet the pot's sides: the left one ends at 14 + 14 = 28 and the right
            // one starts at 28 + 72 = 100.
            roundedRect(cr, side ? 100 : 14, 66, 14, 8, 4);
            fillLine(cr, hex(0x495057), kInk, 2.5);
        }
    } else if (kind == "bathroomspecialist") {
        for (int i = 0; i < 4; ++i) {
            // Odd bubbles sit 8 higher and are 2 larger, so the row runs 46, 38, 46, 38 in height
            // with radii 7, 9, 7, 9.
            circle(cr, 40 + i * 14, 46 - (i % 2) * 8, 7 + (i % 2) * 2);
            fillLine(cr, hex(0xFFFFFF, 0.9), hex(0x7FB3D5), 2);
        }
        cairo_move_to(cr, 20, 58);
        cairo_line_to(cr, 108, 58);
        cairo_line_to(cr, 102, 86);
        cairo_curve_to(cr, 98, 96, 92, 98, 84, 98);
        cairo_line_to(cr, 44, 98);
        cairo_curve_to(cr, 36, 98, 30, 96, 26, 86);
        cairo_close_path(cr);
        fillLine(cr, hex(0xFFFFFF), kInk);
        cairo_rectangle(cr, 24, 58, 80, 8);
        fill(cr, hex(0x8ECAE6));
        for (int side = 0; side < 2; ++side) {
            cairo_move_to(cr, side ? 88 : 40, 98);
            cairo_line_to(cr, side ? 92 : 36, 108);
        }
        stroke(cr, kInk, 5);
    } else if (kind == "landscaper") {
        cairo_move_to(cr, 64, 98);
        cairo_curve_to(cr, 64, 80, 62, 66, 64, 50);
        stroke(cr, hex(0x2D6A2A), 5);
        // The step of 2 skips 0, leaving -1 and 1: one leaf curve mirrored about x = 64, with tips
        // at 28 and 100.
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, 64, 62);
            cairo_curve_to(cr, 64 + side * 12, 40, 64 + side * 34, 44, 64 + side * 36, 52);
            cairo_curve_to(cr, 64 + side * 30, 66, 64 + side * 10, 70, 64, 62);
            fillLine(cr, hex(0x74C69D), hex(0x2D6A2A));
        }
        // The stem starts at 98, below the rim's top at 82, so the pot and rim drawn here hide its
        // lower end.
        polygon(cr, {38, 88, 90, 88, 84, 112, 44, 112});
        fillLine(cr, hex(0xC8734A), kInk);
        roundedRect(cr, 34, 82, 60, 10, 4);
        fillLine(cr, hex(0xDD8B5E), kInk);
    } else if (kind == "roofers") {
        polygon(cr, {14, 70, 64, 26, 114, 70, 104, 78, 64, 42, 24, 78});
        fillLine(cr, hex(0xC0392B), kInk);
        cairo_save(cr);
        // Filling used up the roof's path, so it is built again as the clip. The stripes run from
        // 10 to 118, wider than the roof, and show only inside it.
        polygon(cr, {14, 70, 64, 26, 114, 70, 104, 78, 64, 42, 24, 78});
        cairo_clip(cr);
        for (int i = 0; i < 8; ++i) {
            cairo_move_to(cr, 10, 30 + i * 8);
            cairo_line_to(cr, 118, 30 + i * 8);
        }
        stroke(cr, hex(0x922B21), 2);
        // Ends the clip as well; without this the walls and door would be cut to the roof's shape.
        cairo_restore(cr);
        // The roof's lower edge falls 36 over 40 units, reaching 69 at x = 94, so the wall corners
        // at 68 just meet it.
        cairo_rectangle(cr, 34, 68, 60, 36);
        fillLine(cr, hex(0xF7E1B5), kInk);
        roundedRect(cr, 56, 80, 16, 24, 3);
        fillLine(cr, hex(0x6D4C41), kInk, 2.5);
    } else if (kind == "projectmanager") {
        roundedRect(cr, 32, 24, 64, 84, 8);
        fillLine(cr, hex(0xB08968), kInk);
        roundedRect(cr, 38, 32, 52, 70, 4);
        fillLine(cr, hex(0xFFFFFF), kInk, 2);
        roundedRect(cr, 50, 18, 28, 14, 4);
        fillLine(cr, hex(0xADB5BD), kInk, 2.5);
        for (int i = 0; i < 3; ++i) {
            const double y = 48 + i * 18;
            cairo_move_to(cr, 44, y);
            cairo_line_to(cr, 49, y + 5);
            cairo_line_to(cr, 57, y - 5);
            // The tick and its line differ in colour and width, so each needs a stroke of its own
            // inside the loop.
            stroke(cr, hex(0x2A9D8F), 4);
            cairo_move_to(cr, 62, y);
            cairo_line_to(cr, 82, y);
            stroke(cr, hex(0x6C757D), 3);
        }
    } else if (kind == "generalcontractor") {
        cairo_move_to(cr, 22, 82);
        cairo_curve_to(cr, 22, 40, 44, 28, 64, 28);
        cairo_curve_to(cr, 84, 28, 106, 40, 106, 82);
        cairo_close_path(cr);
        fillLine(cr, hex(0xFFC300), kInk);
        gloss(cr, 30, 30, 68, 50, 20, 0.45);
        roundedRect(cr, 56, 22, 16, 58, 6);
        fillLine(cr, hex(0xFFD60A), kInk, 2.5);
        // The brim comes last to cover the flat lower edge of the dome at 82.
        roundedRect(cr, 12, 80, 104, 14, 7);
        fillLine(cr, hex(0xF4A100), kInk);
    } else if (kind == "landscapearch") {
        cairo_rectangle(cr, 22, 70, 84, 40);
        fillLine(cr, hex(0x2F6FB0), kInk);
        for (int i = 1; i < 6; ++i) {
            // Columns are 84 / 6 = 14 wide; only the five inner lines are drawn, as the outline
            // already gives the edges.
            cairo_move_to(cr, 22 + i * 14, 70);
            cairo_line_to(cr, 22 + i * 14, 110);
        }
        cairo_move_to(cr, 22, 90);
        cairo_line_to(cr, 106, 90);
        stroke(cr, hex(0xFFFFFF, 0.35), 1.5);
        cairo_rectangle(cr, 60, 58, 8, 30);
        fillLine(cr, hex(0x8A5A3B), kInk, 2.5);
        // The three circles are gathered into one path and filled together, so the outlines are
        // drawn after all the fills and stay visible where the circles overlap.
        circle(cr, 50, 48, 16);
        circle(cr, 78, 48, 16);
        circle(cr, 64, 32, 18);
        fillLine(cr, hex(0x52B788), hex(0x1B4332));
    } else if (kind == "arch") {
        cairo_save(cr);
        cairo_translate(cr, 64, 70);
        cairo_rotate(cr, -0.12);
        cairo_rectangle(cr, -44, -32, 88, 64);
        fillLine(cr, hex(0x2F6FB0), kInk);
        polygon(cr, {-26, 18, -26, -6, -6, -22, 14, -6, 14, 18});
        outline(cr, hex(0xFFFFFF, 0.85), 2.5);
        cairo_move_to(cr, 24, -20);
        cairo_line_to(cr, 24, 20);
        cairo_move_to(cr, 20, -20);
        cairo_line_to(cr, 28, -20);
        cairo_move_to(cr, 20, 20);
        cairo_line_to(cr, 28, 20);
        stroke(cr, hex(0xFFFFFF, 0.85), 2);
        cairo_restore(cr);
        cairo_move_to(cr, 86, 18);
        cairo_line_to(cr, 72, 62);
        cairo_move_to(cr, 86, 18);
        cairo_line_to(cr, 102, 60);
        stroke(cr, hex(0x495057), 5);
        // Drawn after both legs, to cover the point where they join.
        circle(cr, 86, 18, 7);
        fillLine(cr, hex(0xE9C46A), kInk, 2.5);
    } else {  // personal: the player at work
        circle(cr, 64, 46, 20);
        fillLine(cr, hex(0xF3C9A5), kInk);
        cairo_move_to(cr, 26, 108);
        cairo_curve_to(cr, 26, 78, 44, 70, 64, 70);
        cairo_curve_to(cr, 84, 70, 102, 78, 102, 108);
        cairo_close_path(cr);
        fillLine(cr, hex(0x3A86FF), kInk);
        cairo_move_to(cr, 42, 42);
        // The curve peaks three quarters of the way to its control points, at 42 - 0.75 * 24 = 24,
        // just above the top of the head at 26.
        cairo_curve_to(cr, 42, 18, 86, 18, 86, 42);
        cairo_close_path(cr);
        fillLine(cr, hex(0xFFC300), kInk, 2.5);
        cairo_rectangle(cr, 36, 40, 56, 6);
        fillLine(cr, hex(0xF4A100), kInk, 2);
    }
}

Rgb badgeColour(const std::string& kind) {
    if (kind == "handyman") return hex(0x4D96FF);
    if (kind == "paintingcrew") return hex(0xF9A03F);
    if (kind == "floorlayers") return hex(0x8D6E63);
    if (kind == "kitchenspecialist") return hex(0xFFB703);
    if (kind == "bathroomspecialist") return hex(0x3FA7D6);
    if (kind == "landscaper") return hex(0x6BBF59);
    if (kind == "roofers") return hex(0x7B8FA1);
    if (kind == "projectmanager") return hex(0x9B5DE5);
    if (kind == "generalcontractor") return hex(0x577590);
    if (kind == "landscapearch") return hex(0x2A9D8F);
    if (kind == "arch") return hex(0x5E60CE);
    return hex(0xFF6F91);
}

}  // namespace

// Built on the first call and kept for the rest of the run, so callers may hold on to the
// reference. The flags are manager, then hasSuspended; paintWorker doesn't check the latter, so
// the caller decides which grey versions to ask for.
const std::vector<WorkerKind>& workerKinds() {
    static const std::vector<WorkerKind> kinds = {
        {"handyman", false, false},          {"paintingcrew", false, true},
        {"floorlayers", false, true},        {"kitchenspecialist", false, true},
        {"bathroomspecialist", false, true}, {"landscaper", false, true},
        {"roofers", false, true},            {"projectmanager", true, false},
        {"generalcontractor", true, false},  {"landscapearch", true, false},
        {"arch", true, false},               {"personal", false, false},
    };
    return kinds;
}

std::string workerKey(const WorkerKind& kind, bool suspended) {
    // The brackets are needed: + binds tighter than ?:, so without them the joined text would
    // become the condition.
    return "worker_" + kind.name + (suspended ? "_grey" : "");
}

void paintWorker(Canvas& canvas, const WorkerKind& kind, bool suspended) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // From here on, lengths are in 128ths of the canvas: at 256 pixels the scale is 2 and a width
    // of 5 becomes 10.
    cairo_scale(cr, canvas.width() / 128.0, canvas.height() / 128.0);
    const Rgb base = badgeColour(kind.name);
    // The shadow ends at 124 and the tile at 120, so a strip of 4 shows along the bottom.
    roundedRect(cr, 6, 8, 116, 116, 26);
    fill(cr, hex(0x000000, 0.25));
    roundedRect(cr, 4, 4, 120, 116, 26);
    fillVertical(cr, lighten(base, 0.25), darken(base, 0.12), 4, 120);
    outline(cr, hex(0xFFFFFF), 5);
    gloss(cr, 4, 4, 120, 116, 26, 0.3);
    glyph(cr, kind.name);
    if (kind.manager) {
        roundedRect(cr, 4, 4, 120, 116, 26);
        // Narrower than the white outline beneath it, 4 against 5, so a thin white rim remains on
        // both sides of the gold.
        outline(cr, hex(0xFFD166), 4);
        star(cr, 104, 20, 15, 7, 5);
        setColor(cr, hex(0xFFD166));
        cairo_fill_preserve(cr);
        outline(cr, hex(0x9C6B00), 2);
    }
    cairo_restore(cr);
    if (suspended) {
        // Greying comes before the pause mark, so the mark keeps its own colours.
        canvas.toGrey(0.15);
        // A pause mark tells the job is on hold.
        cairo_save(cr);
        // The earlier restore dropped the scale, so it is set again for the mark.
        cairo_scale(cr, canvas.width() / 128.0, canvas.height() / 128.0);
        circle(cr, 100, 100, 20);
        fillLine(cr, hex(0x6C757D), hex(0xFFFFFF), 3);
        // The bars span 92 to 98 and 102 to 108, leaving a gap of 4 centred on the circle's middle
        // at 100.
        roundedRect(cr, 92, 90, 6, 20, 2);
        roundedRect(cr, 102, 90, 6, 20, 2);
        fill(cr, hex(0xFFFFFF));
        cairo_restore(cr);
    }
}

}  // namespace art
