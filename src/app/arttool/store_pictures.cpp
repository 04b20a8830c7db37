/*
 * Composes the store's pictures from the shared gem and bill drawings. The gem packs and cash
 * stacks work in a 256-unit square scaled to the canvas, while the promotional card works directly
 * in canvas units. Quantity is shown by layout: gems go into a triangular pile and bills into
 * offset stacks, both painted so that the nearer pieces overlap the ones behind.
 */
#include "store_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "drawing_kit.hpp"
#include "ui_pictures.hpp"

namespace art {

using namespace kit;

namespace {

// A pile of `count` gems on a 256-unit square, the back rows first.
void gemPile(cairo_t* cr, int count, double cx, double baseY, double size) {
    // The bottom row gets the smallest width whose triangle holds all the gems: 6 gives rows of 3,
    // 2 and 1, and 10 starts at 4. A count that doesn't fill the triangle leaves a shorter, still
    // centred, last row.
    int left = count, row = 0;
    std::vector<std::pair<double, double>> spots;
    // Rows from the bottom up, each narrower than the one below it.
    int bottom = 1;
    while (bottom * (bottom + 1) / 2 < count) ++bottom;
    for (int width = bottom; width > 0 && left > 0; --width, ++row) {
        const int n = std::min(width, left);
        for (int i = 0; i < n; ++i)
            spots.push_back({cx + (i - (n - 1) / 2.0) * size * 0.78, baseY - row * size * 0.52});
        left -= n;
    }
    // The spots were stored from the bottom row up, so walking them backwards paints the top row
    // first and lets the lower gems overlap it.
    for (auto it = spots.rbegin(); it != spots.rend(); ++it) drawGem(cr, it->first, it->second, size);
}

}  // namespace

// pack runs from 1 to kGemPacks, as it indexes the table with pack - 1. The last three packs all
// draw ten gems and differ by gem size, the chest and the sparkles.
void paintGemPack(Canvas& canvas, int pack) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 256.0, canvas.height() / 256.0);
    fillRadial(cr, hex(0xFFF3C4, 0.9), hex(0xFFF3C4, 0.0), 128, 120, 124);
    groundShadow(cr, 128, 228, 96, 12, 0.3);
    static const int gems[kGemPacks] = {1, 3, 6, 10, 10, 10};
    const double size = pack <= 1 ? 150 : pack == 2 ? 110 : pack == 3 ? 86 : pack == 4 ? 70 : 58;
    if (pack >= 5) {
        // The big packs come in a chest.
        roundedRect(cr, 36, 130, 184, 96, 14);
        fillVertical(cr, hex(0xB7773F), hex(0x7A4A22), 130, 226);
        outline(cr, hex(0x4A2B12), 5);
        cairo_rectangle(cr, 36, 160, 184, 14);
        fill(cr, hex(0xF2C14E));
        roundedRect(cr, 112, 150, 32, 40, 6);
        fillLine(cr, hex(0xF2C14E), hex(0x8A6414), 4);
        // Drawn after the chest, so the lowest tips, near y 147, overlap its rim at 130 but stay
        // above the lock at 150.
        gemPile(cr, gems[pack - 1], 128, 124, size);
        if (pack == 6) {
            star(cr, 40, 60, 22, 7, 4);
            fill(cr, hex(0xFFFFFF, 0.9));
            star(cr, 214, 92, 16, 5, 4);
            fill(cr, hex(0xFFFFFF, 0.9));
        }
    } else {
        // The height is the centre of the bottom row. A single gem sits in the middle of the
        // square; a pile starts lower to leave room for its upper rows.
        gemPile(cr, gems[pack - 1], 128, pack == 1 ? 128 : 190, size);
    }
    cairo_restore(cr);
}

void paintCashStack(Canvas& canvas, int offer) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 256.0, canvas.height() / 256.0);
    groundShadow(cr, 128, 226, 100, 12, 0.3);
    // Both numbers grow with the offer: offer 1 is one stack of three bills, offer 4 is four
    // stacks of six.
    const int stacks = offer, bills = 2 + offer;
    for (int s = 0; s < stacks; ++s) {
        // Four stacks need the tighter spacing. At 44 their centres run from 62 to 194 and the
        // 104-wide bills fit; at 60 they would run from 38 to 218 and pass the edges.
        const double x = 128 + (s - (stacks - 1) / 2.0) * (stacks > 3 ? 44 : 60);
        const double y = 200 - (s % 2) * 8;
        for (int b = 0; b < bills; ++b) drawBill(cr, x, y - b * 12, (s % 2 ? 0.06 : -0.06), b == bills - 1);
    }
    cairo_restore(cr);
}

// Nothing is scaled here: positions are fractions of the canvas, but gem, text and line sizes are
// fixed, so they suit the card size declared in the header.
void paintPromoOffer(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    cairo_save(cr);
    roundedRect(cr, 0, 0, w, h, 36);
    fillVertical(cr, hex(0x2F80ED), hex(0x1C5BB8), 0, h);
    cairo_save(cr);
    roundedRect(cr, 0, 0, w, h, 36);
    cairo_clip(cr);
    // Rays behind the reward.
    for (int i = 0; i < 16; ++i) {
        // Each ray is half as wide as the step between rays, so light and plain wedges alternate.
        // Their length, the full width, carries them past the corners, and the clip trims them.
        const double a0 = i * M_PI / 8, a1 = a0 + M_PI / 16;
        cairo_move_to(cr, w / 2, h * 0.55);
        cairo_line_to(cr, w / 2 + std::cos(a0) * w, h * 0.55 + std::sin(a0) * w);
        cairo_line_to(cr, w / 2 + std::cos(a1) * w, h * 0.55 + std::sin(a1) * w);
        cairo_close_path(cr);
        fill(cr, hex(0xFFFFFF, 0.08));
    }
    cairo_restore(cr);
    groundShadow(cr, w / 2, h * 0.86, w * 0.34, 20, 0.35);
    for (int b = 0; b < 5; ++b) drawBill(cr, w * 0.30, h * 0.80 - b * 14, -0.12, b == 4);
    for (int b = 0; b < 4; ++b) drawBill(cr, w * 0.70, h * 0.80 - b * 14, 0.1, b == 3);
    gemPile(cr, 6, w / 2, h * 0.74, 110);
    label(cr, "STARTER PACK", w / 2, h * 0.16, 64, hex(0xFFFFFF), hex(0x0E2A5C), 6);
    star(cr, w * 0.12, h * 0.2, 26, 8, 4);
    fill(cr, hex(0xFFF3C4));
    star(cr, w * 0.88, h * 0.3, 20, 6, 4);
    fill(cr, hex(0xFFF3C4));
    roundedRect(cr, 0, 0, w, h, 36);
    outline(cr, hex(0x0E2A5C), 8);
    cairo_restore(cr);
}

}  // namespace art
