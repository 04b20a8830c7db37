#pragma once
// Small drawing vocabulary over Cairo shared by every painter: colours, soft shapes with
// outlines and shadows, centred text, and the PNG encoding.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

Rgb hex(std::uint32_t rgb, double alpha = 1.0);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);  // towards white
Rgb darken(Rgb c, double t);   // towards black
Rgb desaturate(Rgb c, double t);
Rgb withAlpha(Rgb c, double a);

// An ARGB picture with its drawing context; the painters draw into cr.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Turns every pixel into its luminance, keeping alpha (the suspended icon look).
    void toGrey(double lift = 0.0);
    std::vector<std::uint8_t> encodePng() const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void setColor(cairo_t* cr, Rgb c);
void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn = 0);
void polygon(cairo_t* cr, std::initializer_list<double> xy);

// Paints the current path with a top-to-bottom gradient, keeping the path.
void fillVertical(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1);
// Paints the current path with a radial gradient centred at (cx, cy), keeping the path.
void fillRadial(cairo_t* cr, Rgb inner, Rgb outer, double cx, double cy, double r);
// Strokes and clears the current path.
void outline(cairo_t* cr, Rgb c, double width);
// Fills with a gradient, then outlines in a darker shade of the bottom colour.
void shade(cairo_t* cr, Rgb top, Rgb bottom, double y0, double y1, double lineWidth);
// A blurred elliptic shadow on the ground.
void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha);
// A glossy highlight over the upper part of a rounded shape.
void gloss(cairo_t* cr, double x, double y, double w, double h, double r, double alpha);

// Centred bold text with an outline and a drop shadow; the size is the font size in pixels.
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, Rgb fill,
           Rgb stroke, double strokeWidth, bool bold = true);

// Deterministic random numbers, seeded from a picture's name so each picture is stable.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    static Rng forName(const std::string& name);
    std::uint64_t next();
    double uniform(double lo, double hi);
    int range(int lo, int hiExclusive);
    bool chance(double p) { return uniform(0, 1) < p; }

private:
    std::uint64_t state_;
};

}  // namespace art
