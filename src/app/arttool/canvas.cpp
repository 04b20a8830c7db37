/*
 * Wraps cairo for the art code: colours, a canvas that owns its surface and context, shapes,
 * fills, text and a repeatable random generator. Shape functions such as circle and polygon only
 * add to the current path; a fill or outline then paints it. fillVertical and fillRadial keep the
 * path so that an outline can follow, and outline clears it. cairo_save does not cover the path,
 * so helpers that build and fill their own shape, such as groundShadow and gloss, expect an empty
 * one when called.
 */
#include "canvas.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art {

// Takes 0xRRGGBB and scales each byte to 0..1: 0xFF8000 becomes 1.0, 0.502, 0. Alpha is kept
// apart, not multiplied in.
Rgb hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// t = 0 gives a and t = 1 gives b, with no clamping. Alpha is blended too, so lighten and darken
// pass c.a in the target to keep it unchanged.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgb lighten(Rgb c, double t) { return mix(c, {1, 1, 1, c.a}, t); }
Rgb darken(Rgb c, double t) { return mix(c, {0, 0, 0, c.a}, t); }

Rgb desaturate(Rgb c, double t) {
    // The weights add up to 1, so a colour that is already grey stays as it is.
    const double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    return mix(c, {l, l, l, c.a}, t);
}

Rgb withAlpha(Rgb c, double a) { return {c.r, c.g, c.b, a}; }

Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // cairo reports a failure, such as a negative size, through the surface's status and not
    // through a null pointer.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot create a picture surface");
    // Set once here, these hold for later strokes on this context unless a caller changes them.
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Works on the raw pixels, so drawing is flushed before the read and the surface marked dirty
// after the write. lift 0 gives plain grey, 1 gives white at the pixel's own alpha.
void Canvas::toGrey(double lift) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        // Rows are found by stride, since cairo may pad them. Each pixel is one native 32-bit word
        // with alpha in the top byte.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            const double r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Premultiplied: lifting towards white must stay below alpha.
            double l = 0.299 * r + 0.587 * g + 0.114 * b;
            // With alpha 128, grey 100 and lift 0.5 this gives 114.
            l = l + (a - l) * lift;
            const auto v = static_cast<std::uint32_t>(std::clamp(l, 0.0, static_cast<double>(a)));
            row[x] = (a << 24) | (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

// cairo hands over the PNG in pieces, and the callback appends each to out through the closure
// pointer. The lambda captures nothing, as it must convert to a plain C function pointer.
std::vector<std::uint8_t> Canvas::encodePng() const {
    std::vector<std::uint8_t> out;
    cairo_surface_flush(surface_);
    const auto status = cairo_surface_write_to_png_stream(
        surface_,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(closure);
            v->insert(v->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("PNG encoding failed");
    return out;
}

void setColor(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void circle(cairo_t* cr, double cx, double cy, double r) {
    // Without a new sub-path cairo would draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

// The scale applies only while the path is built. It is undone before any stroke, so the outline
// keeps an even width. rx and ry must not be zero, or cairo puts the context into an error state.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half a side would make the corners overlap. A 100 by 40 box with r = 30 gets
    // 20, which gives round ends.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // cairo joins each arc to the one before with a straight line, which forms the sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Minus a quarter turn puts the first tip at the top; turn, in radians, then rotates
        // clockwise. Four points give eight corners 45 degrees apart, outer and inner in turn.
        const double a = turn - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<double> xy) {
    cairo_new_sub_path(cr);
    // Coordinates are read in x, y pairs; a last one without a partner is ignored.
    for (auto it = xy.begin(); it != xy.end() && std::next(it) != xy.end(); it += 2)
        cairo_line_to(cr, *it, *std::next(it));
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // Keeps the path for an outline; a caller that wants none must clear it. Above y0 and below y1
    // the end colours simply continue.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, Rgb inner, Rgb outer, double cx, double cy, double r) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void outline(cairo_t* cr, Rgb c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void shade(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double lineWidth) {
    fillVertical(cr, top, bottom, y0, y1);
    // The line colour derives from the bottom colour, so the outline suits whatever it surrounds.
    outline(cr, darken(desaturate(bottom, 0.2), 0.55), lineWidth);
}

void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The gradient and circle are drawn at radius 1 and stretched into an ellipse together. Alpha
    // reaches 0 at the rim, so the shadow has no hard edge; alpha 0.5 gives 0.3 at 60 percent of
    // the way out.
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0.1, 0.05, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.05, 0.1, 0.05, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.1, 0.05, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void gloss(cairo_t* cr, double x, double y, double w, double h, double r, double alpha) {
    cairo_save(cr);
    // Inset by 8 percent on both sides and ending at 48 percent of the height, just before the
    // gradient fades out at half.
    roundedRect(cr, x + w * 0.08, y + h * 0.06, w * 0.84, h * 0.42, r * 0.8);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
           Rgb stroke, double strokeWidth, bool bold) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Fixed rendering options, so the text looks the same whatever the desktop's font settings.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the visible ink, not the advance width. With cx 540, width 200 and bearing 5, x is
    // 435 and the ink spans 440 to 640.
    const double x = cx - ext.width / 2 - ext.x_bearing;
    const double y = cy - ext.height / 2 - ext.y_bearing;
    // The shadow goes first and is offset by the font size: 6 right and 10.5 down at size 150.
    cairo_move_to(cr, x + size * 0.04, y + size * 0.07);
    cairo_text_path(cr, text.c_str());
    setColor(cr, {0, 0, 0, 0.3});
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (strokeWidth > 0) {
        setColor(cr, stroke);
        cairo_set_line_width(cr, strokeWidth);
        // Stroked before the fill, which then covers the inner half: a width of 14 shows 7 around
        // the letters. The path is kept for that fill.
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

Rng Rng::forName(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    // unsigned char keeps bytes above 127 from being sign-extended, so the seed does not depend on
    // the platform's char.
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return Rng(h);
}

std::uint64_t Rng::next() {
    // Only this addition changes the state; the steps below scramble a copy. Unsigned overflow
    // wraps by definition.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform(double lo, double hi) {
    // The top 53 bits divided by 2 to the 53rd give a fraction from 0 up to but not including 1,
    // exact in a double.
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) / 9007199254740992.0);
}

int Rng::range(int lo, int hiExclusive) {
    // An empty range returns lo without a draw, so the sequence does not move on. Otherwise
    // range(3, 7) gives 3 to 6.
    if (hiExclusive <= lo) return lo;
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hiExclusive - lo));
}

}  // namespace art
