#include "ui_controls.hpp"

#include <cmath>

#include "drawing_kit.hpp"

namespace art {

using namespace kit;

namespace {

// The largest font size up to `size` at which the bold text fits in `width`.
double fittingSize(cairo_t* cr, const char* text, double size, double width) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // The same rendering options as the label, so the measure matches what is drawn.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    cairo_restore(cr);
    return ext.width > width ? size * width / ext.width : size;
}

}  // namespace

void paintArrow(Canvas& canvas, bool next) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 160.0, canvas.height() / 160.0);
    const Rgb blue = hex(0x2F80ED), line = hex(0x0D3B7A);
    groundShadow(cr, 80, 146, 54, 9, 0.3);
    circle(cr, 80, 84, 68);
    fillLine(cr, darken(blue, 0.35), line, 4);
    circle(cr, 80, 78, 68);
    fillRadial(cr, lighten(blue, 0.45), blue, 62, 50, 96);
    outline(cr, line, 4);
    circle(cr, 80, 78, 60);
    outline(cr, hex(0xFFFFFF, 0.85), 5);
    ellipse(cr, 80, 44, 40, 18);
    fill(cr, hex(0xFFFFFF, 0.28));
    // The chevron, mirrored for the back arrow; its shadow falls straight down either way.
    const double dir = next ? 1 : -1;
    for (int pass = 0; pass < 2; ++pass) {
        const double drop = pass == 0 ? 5 : 0;
        cairo_move_to(cr, 80 - dir * 14, 46 + drop);
        cairo_line_to(cr, 80 + dir * 18, 78 + drop);
        cairo_line_to(cr, 80 - dir * 14, 110 + drop);
        if (pass == 0) {
            stroke(cr, hex(0x0A2F66, 0.45), 20);
        } else {
            cairo_save(cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            stroke(cr, hex(0xFFFFFF), 20);
            cairo_restore(cr);
        }
    }
    cairo_restore(cr);
}

void paintTrend(Canvas& canvas, bool up) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 96.0, canvas.height() / 96.0);
    const Rgb colour = up ? hex(0x2FB36B) : hex(0xEB5757), line = up ? hex(0x1E8A4F) : hex(0xB03A3A);
    circle(cr, 48, 48, 44);
    fillRadial(cr, lighten(colour, 0.35), colour, 38, 34, 56);
    outline(cr, line, 4);
    // A thick arrow, its point at the top or the bottom.
    const double dir = up ? -1 : 1;
    cairo_move_to(cr, 48, 48 + dir * 30);
    cairo_line_to(cr, 48 + 24, 48 + dir * 4);
    cairo_line_to(cr, 48 + 10, 48 + dir * 4);
    cairo_line_to(cr, 48 + 10, 48 - dir * 28);
    cairo_line_to(cr, 48 - 10, 48 - dir * 28);
    cairo_line_to(cr, 48 - 10, 48 + dir * 4);
    cairo_line_to(cr, 48 - 24, 48 + dir * 4);
    cairo_close_path(cr);
    fill(cr, hex(0xFFFFFF));
    cairo_restore(cr);
}

void paintSwitch(Canvas& canvas, bool on) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 176.0, canvas.height() / 96.0);
    const Rgb track = on ? hex(0x5BC236) : hex(0xB8C2CC);
    const Rgb line = on ? hex(0x2C6B16) : hex(0x5E6B78);
    roundedRect(cr, 6, 10, 164, 78, 39);
    fillVertical(cr, darken(track, 0.2), lighten(track, 0.15), 10, 88);
    outline(cr, line, 4);
    // The mark on the free side of the track: a tick when on, a ring when off.
    if (on) {
        cairo_move_to(cr, 36, 49);
        cairo_line_to(cr, 48, 61);
        cairo_line_to(cr, 70, 37);
        stroke(cr, hex(0xFFFFFF), 9);
    } else {
        circle(cr, 128, 49, 14);
        outline(cr, hex(0x7D8A97), 7);
    }
    const double kx = on ? 131 : 45;
    groundShadow(cr, kx, 82, 30, 7, 0.35);
    circle(cr, kx, 47, 34);
    fillRadial(cr, hex(0xFFFFFF), hex(0xE3E8EE), kx - 10, 34, 44);
    outline(cr, line, 4);
    ellipse(cr, kx - 8, 32, 16, 9);
    fill(cr, hex(0xFFFFFF, 0.8));
    cairo_restore(cr);
}

void paintRibbon(Canvas& canvas, const char* text, Rgb colour) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 288.0, canvas.height() / 88.0);
    const Rgb line = darken(desaturate(colour, 0.2), 0.55), tail = darken(colour, 0.25);
    // Swallow-tailed ends tucked behind the band, with the folds in shadow.
    polygon(cr, {44, 24, 4, 24, 22, 50, 4, 76, 44, 76});
    fillLine(cr, tail, line, 4);
    polygon(cr, {244, 24, 284, 24, 266, 50, 284, 76, 244, 76});
    fillLine(cr, tail, line, 4);
    polygon(cr, {32, 64, 44, 76, 44, 64});
    fillLine(cr, darken(colour, 0.5), line, 3);
    polygon(cr, {256, 64, 244, 76, 244, 64});
    fillLine(cr, darken(colour, 0.5), line, 3);
    roundedRect(cr, 32, 8, 224, 56, 8);
    fillVertical(cr, lighten(colour, 0.2), darken(colour, 0.08), 8, 64);
    outline(cr, line, 4);
    cairo_move_to(cr, 40, 16);
    cairo_line_to(cr, 248, 16);
    stroke(cr, hex(0xFFFFFF, 0.5), 2.5);
    const double size = fittingSize(cr, text, 30, 196);
    label(cr, text, 144, 36, size, hex(0xFFFFFF), line, 3.5);
    cairo_restore(cr);
}

void paintPointer(Canvas& canvas, bool down) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    if (down) {
        cairo_scale(cr, canvas.width() / 120.0, canvas.height() / 150.0);
    } else {  // drawn pointing down, turned a quarter to point right
        cairo_scale(cr, canvas.width() / 150.0, canvas.height() / 120.0);
        cairo_translate(cr, 0, 120);
        cairo_rotate(cr, -M_PI / 2);
    }
    const Rgb orange = hex(0xFF9F1C), edge = hex(0xD27A06);
    // Shaft and head, the tip touching the edge so the picture's rectangle ends where it points.
    const auto shape = [cr] { polygon(cr, {38, 6, 82, 6, 82, 72, 114, 72, 60, 146, 6, 72, 38, 72}); };
    shape();
    fillVertical(cr, lighten(orange, 0.35), orange, 6, 146);
    shape();
    outline(cr, edge, 6);
    polygon(cr, {46, 14, 56, 14, 56, 78, 46, 78});
    fill(cr, hex(0xFFFFFF, 0.45));
    cairo_restore(cr);
}

}  // namespace art
