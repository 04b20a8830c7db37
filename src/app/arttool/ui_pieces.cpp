/*
 * Draws the stretchable pieces and lists them as jobs, each pairing a key, a canvas size and a
 * slice border with the function that paints it. A painter works out its shape from the canvas
 * size and lays it down back to front: shadow or base, face, outline, then gloss where there is
 * one. The border constants feed both the job list and, for the panel, pop-up, buttons and gauge,
 * the flat band of the face, so the two change together.
 */
#include "ui_pieces.hpp"

#include "drawing_kit.hpp"

#include <algorithm>

namespace art {

using namespace kit;

namespace {

// A soft shadow under a rounded rectangle: layers growing outwards, each faint, so the
// shadow fades at its edge.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double r, double drop, int spread, double alpha) {
    // The layers all overlap under the piece, where their opacities build up to a little less than
    // alpha: six layers of 0.32 / 6 give about 0.28. Only the widest one reaches the outer rim.
    for (int i = spread; i >= 1; --i) {
        roundedRect(cr, x - i, y + drop - i, w + 2 * i, h + 2 * i, r + i);
        fill(cr, hex(0x1B2A3A, alpha / spread));
    }
}

// A vertical gradient that changes only above flat0 and below flat1 and stays flat between
// them, so the rows between a piece's borders are all alike.
void fillBands(cairo_t* cr, Rgb top, Rgb middle, Rgb bottom, double y0, double y1, double flat0, double flat1) {
    const double span = y1 - y0;
    // Turns the flat rows into gradient offsets: the panel spans 6 to 116 with flat rows 40 to 88,
    // so a = 34 / 110 = 0.31 and b = 82 / 110 = 0.75. Taking a as the lower limit of b keeps the
    // stops in order when the borders meet, as in the 48 high gauge, where both are 0.5.
    const double a = std::clamp((flat0 - y0) / span, 0.0, 1.0), b = std::clamp((flat1 - y0) / span, a, 1.0);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, a, middle.r, middle.g, middle.b, middle.a);
    cairo_pattern_add_color_stop_rgba(p, b, middle.r, middle.g, middle.b, middle.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The path is kept because the callers outline the same shape next.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// A highlight band across the top of a face, faded downwards; its ends stay in the corners.
void topGloss(cairo_t* cr, double x, double y, double w, double h, double alpha) {
    roundedRect(cr, x, y, w, h, h / 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, alpha * 0.1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A border has to reach past the corner curve of its piece: the panel's curve ends at 8 + 26 = 34,
// inside 40, and the gauge's at 2 + 22 = 24, exactly on its border. A larger inset or radius needs
// a larger border.
constexpr int kPanelBorder = 40, kPopupBorder = 56, kButtonBorder = 40, kGaugeBorder = 24, kTimerBorder = 55;

}  // namespace

// The lambdas capture nothing, so they convert to the plain function pointer in PieceJob; this
// lets one painter serve four button colours and two timer states.
std::vector<PieceJob> slicedPieces() {
    return {
        {"panel_rounded", 128, 128, kPanelBorder, paintRoundedPanel},
        {"popup_window", 192, 192, kPopupBorder, paintPopupWindow},
        {"button_green", 128, 128, kButtonBorder, [](Canvas& c) { paintButton(c, hex(0x5BC236)); }},
        {"button_blue", 128, 128, kButtonBorder, [](Canvas& c) { paintButton(c, hex(0x2F80ED)); }},
        {"button_red", 128, 128, kButtonBorder, [](Canvas& c) { paintButton(c, hex(0xE5484D)); }},
        {"button_orange", 128, 128, kButtonBorder, [](Canvas& c) { paintButton(c, hex(0xFF9F1C)); }},
        {"gauge_bg", 160, 48, kGaugeBorder, paintGaugeBackground},
        {"gauge_fill", 160, 48, kGaugeBorder, paintGaugeFill},
        {"timer_bg", 360, 110, kTimerBorder, [](Canvas& c) { paintTimerBackground(c, false); }},
        {"timer_bg_red", 360, 110, kTimerBorder, [](Canvas& c) { paintTimerBackground(c, true); }},
    };
}

void paintRoundedPanel(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    // The margins hold the shadow: with a drop of 4 and a spread of 6 it ends at 6 + 4 + 110 + 6 =
    // 126 of 128 rows.
    const double x = 8, y = 6, w = canvas.width() - 16, h = canvas.height() - 18, r = 26;
    softShadow(cr, x, y, w, h, r, 4, 6, 0.32);
    roundedRect(cr, x, y, w, h, r);
    fillBands(cr, hex(0xFFFFFF), hex(0xFFFFFF), hex(0xF2F5F8), y, y + h, kPanelBorder, canvas.height() - kPanelBorder);
    outline(cr, hex(0xE1E7ED), 2);
}

void paintPopupWindow(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double x = 10, y = 8, w = canvas.width() - 20, h = canvas.height() - 22, r = 36;
    softShadow(cr, x, y, w, h, r, 5, 8, 0.4);
    roundedRect(cr, x, y, w, h, r);
    fillBands(cr, hex(0xFFFFFF), hex(0xFFFDF7), hex(0xF6F1E6), y, y + h, kPopupBorder, canvas.height() - kPopupBorder);
    outline(cr, hex(0x7A93AC), 3);
    // A faint inner line keeps the edge crisp on light scenes.
    roundedRect(cr, x + 5, y + 5, w - 10, h - 10, r - 5);
    // Inset by 5 with a radius smaller by 5, 31 against 36, this line keeps an even distance from
    // the edge around the corners.
    outline(cr, hex(0xFFFFFF, 0.9), 2);
}

void paintButton(Canvas& canvas, Rgb colour) {
    cairo_t* cr = canvas.cr();
    // The height gives up 16 so that the lip fits: the face ends at row 116 and the base at 124 of
    // 128.
    const double x = 4, y = 4, w = canvas.width() - 8, h = canvas.height() - 16, lip = 8, r = 28;
    const Rgb line = darken(desaturate(colour, 0.2), 0.55);
    // The darker base showing under the face is what makes the button look raised.
    roundedRect(cr, x, y + lip, w, h, r);
    fillLine(cr, darken(colour, 0.3), line, 3);
    roundedRect(cr, x, y, w, h, r);
    fillBands(cr, lighten(colour, 0.3), colour, darken(colour, 0.08), y, y + h, kButtonBorder, canvas.height() - kButtonBorder);
    outline(cr, line, 3);
    topGloss(cr, x + 12, y + 6, w - 24, 22, 0.45);
}

void paintGaugeBackground(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double x = 2, y = 2, w = canvas.width() - 4, h = canvas.height() - 4;
    roundedRect(cr, x, y, w, h, h / 2);
    // Darker at the top: the bar reads as a groove the fill runs in.
    fillBands(cr, hex(0x9AA7B4), hex(0xDCE3EA), hex(0xE9EEF3), y, y + h, kGaugeBorder, canvas.height() - kGaugeBorder);
    outline(cr, hex(0x5E6B78), 3);
}

void paintGaugeFill(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    // The same rectangle as in paintGaugeBackground, so at equal size the fill lies exactly over
    // the groove.
    const double x = 2, y = 2, w = canvas.width() - 4, h = canvas.height() - 4;
    const Rgb green = hex(0x5BC236);
    roundedRect(cr, x, y, w, h, h / 2);
    fillBands(cr, lighten(green, 0.35), green, darken(green, 0.15), y, y + h, kGaugeBorder, canvas.height() - kGaugeBorder);
    outline(cr, darken(green, 0.5), 3);
    topGloss(cr, x + 12, y + 5, w - 24, 12, 0.55);
}

void paintTimerBackground(Canvas& canvas, bool red) {
    cairo_t* cr = canvas.cr();
    const double x = 6, y = 4, w = canvas.width() - 12, h = canvas.height() - 16, lip = 6;
    const Rgb face = red ? hex(0xF0444A) : hex(0xFFFFFF);
    const Rgb line = red ? hex(0x7A1418) : hex(0x8A96A3);
    softShadow(cr, x, y + lip, w, h, h / 2, 2, 4, 0.25);
    roundedRect(cr, x, y + lip, w, h, h / 2);
    fillLine(cr, red ? hex(0xB3262B) : hex(0xC4CDD6), line, 3);
    roundedRect(cr, x, y, w, h, h / 2);
    // A border of 55 on 110 rows leaves no middle rows to keep flat, so the gradient may run over
    // the whole face.
    fillVertical(cr, lighten(face, red ? 0.25 : 0.0), red ? face : hex(0xEEF2F6), y, y + h);
    outline(cr, line, 3);
    topGloss(cr, x + 20, y + 6, w - 40, h * 0.3, red ? 0.4 : 0.9);
}

}  // namespace art
