/*
 * Paints the house sign, the cash and gem icons, the default avatar and the app icon, and supplies
 * the single bill and gem that the store pictures are built from. Each whole picture sets up its
 * own design grid, scaled to the canvas inside a save and restore. The two shared pieces instead
 * place themselves in whatever coordinates the caller has set.
 */
#include "ui_pictures.hpp"

#include "drawing_kit.hpp"

#include <cmath>

namespace art {

using namespace kit;

void paintSign(Canvas& canvas, bool rented) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 320.0, canvas.height() / 256.0);
    const Rgb wood = hex(0xC8925A), woodDark = hex(0x6B4423);
    groundShadow(cr, 64, 244, 50, 8, 0.3);
    // Post and arm.
    roundedRect(cr, 52, 20, 22, 228, 5);
    fillVertical(cr, lighten(wood, 0.1), darken(wood, 0.1), 20, 248);
    outline(cr, woodDark, 4);
    roundedRect(cr, 52, 34, 250, 18, 5);
    fillVertical(cr, lighten(wood, 0.15), wood, 34, 52);
    outline(cr, woodDark, 4);
    circle(cr, 63, 43, 4);
    fill(cr, hex(0x4A4A4A));
    // Hooks.
    for (double x : {110.0, 270.0}) {
        // The hooks start at the arm's lower edge and end at y 84, 4 units inside the panel, which
        // is painted later and hides their ends.
        cairo_move_to(cr, x, 52);
        cairo_line_to(cr, x, 84);
        stroke(cr, hex(0x6C757D), 4);
    }
    // Panel.
    const Rgb panel = rented ? hex(0x1E88E5) : hex(0xE53935);
    // A translucent copy of the panel, moved 4 units right and down, acts as its shadow.
    roundedRect(cr, 88, 84, 206, 112, 16);
    setColor(cr, hex(0x000000, 0.25));
    cairo_fill(cr);
    roundedRect(cr, 84, 80, 206, 112, 16);
    fillVertical(cr, lighten(panel, 0.2), darken(panel, 0.12), 80, 192);
    outline(cr, darken(panel, 0.5), 5);
    roundedRect(cr, 96, 92, 182, 88, 10);
    outline(cr, hex(0xFFFFFF, 0.9), 4);
    gloss(cr, 84, 80, 206, 112, 16, 0.3);
    // The longer word takes the smaller font so that it stays within the white inner border.
    label(cr, rented ? "RENTED" : "SOLD", 187, 137, rented ? 44 : 58, hex(0xFFFFFF), darken(panel, 0.45), 4);
    cairo_restore(cr);
}

// Draws one bill, 104 by 56 units, centred on (cx, cy) and tilted by angle in radians. face adds
// the central mark, which stacks request just for the top bill since the others are mostly
// covered.
void drawBill(cairo_t* cr, double cx, double cy, double angle, bool face) {
    cairo_save(cr);
    // Moving before rotating makes the bill turn about its own centre; the other way round, its
    // position would swing about the origin.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    roundedRect(cr, -52, -28, 104, 56, 8);
    fillVertical(cr, hex(0x9BE58F), hex(0x43A047), -28, 28);
    outline(cr, hex(0x1B5E20), 4);
    roundedRect(cr, -44, -20, 88, 40, 6);
    outline(cr, hex(0xE8F5E9, 0.8), 2.5);
    if (face) {
        circle(cr, 0, 0, 17);
        fillLine(cr, hex(0xC8E6C9), hex(0x1B5E20), 3);
        label(cr, "$", 0, 1, 26, hex(0x1B5E20), hex(0xFFFFFF), 0);
    }
    cairo_restore(cr);
}

void paintCashIcon(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 128.0, canvas.height() / 128.0);
    // Counts down so that the front bill is painted last. The rear one sits at y 50, tilted 0.02,
    // and the front one at y 70, tilted -0.18, with its face showing.
    for (int i = 2; i >= 0; --i) drawBill(cr, 64, 70 - i * 10, -0.18 + i * 0.1, i == 0);
    cairo_restore(cr);
}

// size is the side of the 128-unit design box, not of the visible stone, which fills 108 by 88 of
// it. At size 64 the stone is 54 wide. Line widths scale along with it.
void drawGem(cairo_t* cr, double cx, double cy, double size) {
    cairo_save(cr);
    cairo_translate(cr, cx - size / 2, cy - size / 2);
    cairo_scale(cr, size / 128.0, size / 128.0);
    const double top = 26, girdle = 50, tip = 114, l = 10, r = 118;
    polygon(cr, {34, top, 94, top, r, girdle, 64, tip, l, girdle});
    fillLine(cr, hex(0x2EC4B6), hex(0x0B5E57), 5);
    // Facets.
    polygon(cr, {34, top, 94, top, 80, girdle, 48, girdle});
    fill(cr, hex(0x9FFFF5));
    polygon(cr, {l, girdle, 34, top, 48, girdle});
    fill(cr, hex(0x5FE3D6));
    polygon(cr, {r, girdle, 94, top, 80, girdle});
    fill(cr, hex(0x5FE3D6));
    polygon(cr, {l, girdle, 48, girdle, 64, tip});
    fill(cr, hex(0x1FA89C));
    polygon(cr, {48, girdle, 80, girdle, 64, tip});
    fill(cr, hex(0x3DD9CB));
    polygon(cr, {80, girdle, r, girdle, 64, tip});
    fill(cr, hex(0x17897F));
    // The facets cover the inner half of the first outline, so the silhouette is traced again on
    // top.
    polygon(cr, {34, top, 94, top, r, girdle, 64, tip, l, girdle});
    outline(cr, hex(0x0B5E57), 5);
    star(cr, 40, 34, 10, 3, 4);
    fill(cr, hex(0xFFFFFF, 0.95));
    cairo_restore(cr);
}

void paintGemIcon(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 128.0, canvas.height() / 128.0);
    groundShadow(cr, 64, 116, 40, 7, 0.3);
    drawGem(cr, 64, 64, 128);
    cairo_restore(cr);
}

void paintDefaultAvatar(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 128.0, canvas.height() / 128.0);
    circle(cr, 64, 64, 60);
    fillVertical(cr, hex(0xE3E8EE), hex(0xB8C2CC), 4, 124);
    cairo_new_path(cr);
    cairo_save(cr);
    circle(cr, 64, 64, 60);
    cairo_clip(cr);
    circle(cr, 64, 50, 22);
    fill(cr, hex(0xFFFFFF));
    // The shoulders reach y 154, well below the disc's edge at 124; the clip cuts them to the
    // circle.
    ellipse(cr, 64, 118, 42, 36);
    fill(cr, hex(0xFFFFFF));
    cairo_restore(cr);
    // Stroked after the clip is lifted, so the rim keeps its full width and covers the cut edges.
    circle(cr, 64, 64, 60);
    outline(cr, hex(0x8A96A3), 4);
    cairo_restore(cr);
}

void paintAppIcon(Canvas& canvas, bool small) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 256.0, canvas.height() / 256.0);
    // Builds the path without painting it. The new sub-path keeps a line from joining the house to
    // the door, and the even-odd rule turns the door into a hole whichever way it winds. The rule
    // stays set until the final restore.
    const auto house = [cr] {
        polygon(cr, {128, 40, 224, 124, 196, 124, 196, 216, 60, 216, 60, 124, 32, 124});
        cairo_new_sub_path(cr);
        roundedRect(cr, 110, 150, 36, 66, 4);  // the door, cut out
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    };
    if (small) {
        // Status bars draw small icons as a white shape alone.
        house();
        fill(cr, hex(0xFFFFFF));
    } else {
        roundedRect(cr, 8, 8, 240, 240, 48);
        fillVertical(cr, hex(0x4A97F5), hex(0x1C5BB8), 8, 248);
        // The gradient fill keeps its path. Left in place, the tile would count in the even-odd
        // fill, so the surround would turn white and the house would stay empty.
        cairo_new_path(cr);
        house();
        fill(cr, hex(0xFFFFFF));
        polygon(cr, {128, 28, 236, 124, 204, 124, 128, 58, 52, 124, 20, 124});
        fillLine(cr, hex(0xFF9F1C), hex(0xD27A06), 6);
    }
    cairo_restore(cr);
}

}  // namespace art
