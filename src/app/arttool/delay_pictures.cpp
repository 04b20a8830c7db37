/*
 * Draws the renovation delays as small scenes on a round badge. A scene is laid out in a fixed
 * 256-unit square, and paintDelay scales that square to the canvas before it picks the scene by
 * name, so one drawing serves the large and the small picture. Within a scene later shapes cover
 * earlier ones, which makes the order of the calls part of the picture. The cairo path is shared
 * state too: a shape must be filled or stroked away before the next one starts.
 */
#include "delay_pictures.hpp"

#include "drawing_kit.hpp"

#include <cmath>

namespace art {
namespace {

using namespace kit;

// s is the unit for the whole cloud: it reaches 0.9 s to either side, 0.65 s up and 0.5 s down
// from the centre.
void cloud(cairo_t* cr, double cx, double cy, double s, Rgb colour) {
    // Stroke first, then fill over it, so only the outer edge of the merged puffs stays.
    circle(cr, cx - s * 0.5, cy + s * 0.1, s * 0.38);
    circle(cr, cx, cy - s * 0.15, s * 0.5);
    circle(cr, cx + s * 0.5, cy + s * 0.05, s * 0.4);
    roundedRect(cr, cx - s * 0.9, cy, s * 1.8, s * 0.5, s * 0.25);
    setColor(cr, darken(colour, 0.5));
    cairo_set_line_width(cr, 10);
    cairo_stroke_preserve(cr);
    // The fill hides the inner half of the 10-unit stroke, leaving a rim 5 units wide.
    fillVertical(cr, lighten(colour, 0.5), colour, cy - s * 0.7, cy + s * 0.5);
    cairo_new_path(cr);
}

void rain(cairo_t* cr) {
    roundBadge(cr, hex(0x5C7AEA));
    // Gives drops at x 66, 97, 128, 159 and 190, with y switching between 170 and 196 so they look
    // scattered.
    for (int i = 0; i < 5; ++i) drop(cr, 66 + i * 31, 170 + (i % 2) * 26, 15);
    cloud(cr, 128, 104, 90, hex(0xA9B8C2));
}

void electric(cairo_t* cr) {
    roundBadge(cr, hex(0x2B2D42));
    // Wall socket.
    roundedRect(cr, 64, 120, 90, 90, 18);
    fillLine(cr, hex(0xF1F3F5), kInk, 5);
    for (double x : {92.0, 126.0}) {
        roundedRect(cr, x - 5, 148, 10, 26, 4);
        fill(cr, kInk);
    }
    // Spark bolt.
    polygon(cr, {150, 28, 104, 116, 140, 116, 112, 206, 196, 96, 156, 96, 184, 28});
    fillVertical(cr, hex(0xFFF3B0), hex(0xFFC300), 28, 206);
    outline(cr, hex(0x7A5C00), 5);
    // Six sparks, 60 degrees apart, around (112, 186), each running from 30 to 44 units out. They
    // gather in one path and are stroked together after the loop.
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3 + 0.3;
        cairo_move_to(cr, 112 + std::cos(a) * 30, 206 + std::sin(a) * 30 - 20);
        cairo_line_to(cr, 112 + std::cos(a) * 44, 206 + std::sin(a) * 44 - 20);
    }
    stroke(cr, hex(0xFFD166), 5);
}

void material(cairo_t* cr) {
    roundBadge(cr, hex(0xF4A261));
    // Delivery truck with its crates.
    roundedRect(cr, 36, 96, 118, 76, 8);
    fillLine(cr, hex(0xE76F51), kInk, 5);
    for (int i = 0; i < 3; ++i) {
        // The middle crate starts 18 units higher and is 18 taller, so all three end at y 98, just
        // over the top edge of the truck body at 96.
        cairo_rectangle(cr, 46 + i * 34, 66 - (i == 1 ? 18 : 0), 32, 32 + (i == 1 ? 18 : 0));
        fillLine(cr, hex(0xD4A373), kInk, 4);
        // The strap sits at half height: 82 for the outer crates, 73 for the middle one.
        cairo_move_to(cr, 46 + i * 34, 82 - (i == 1 ? 9 : 0));
        cairo_line_to(cr, 78 + i * 34, 82 - (i == 1 ? 9 : 0));
        stroke(cr, hex(0x8B5E34), 3);
    }
    polygon(cr, {154, 116, 192, 116, 214, 144, 214, 172, 154, 172});
    fillLine(cr, hex(0x2A9D8F), kInk, 5);
    polygon(cr, {162, 124, 188, 124, 204, 144, 162, 144});
    fillLine(cr, hex(0xCAF0F8), kInk, 3);
    for (double x : {70.0, 184.0}) {
        circle(cr, x, 176, 18);
        fillLine(cr, hex(0x343A40), kInk, 4);
        circle(cr, x, 176, 7);
        fill(cr, hex(0xADB5BD));
    }
    // Clock: the delivery is late.
    circle(cr, 186, 70, 32);
    fillLine(cr, hex(0xFFFFFF), kInk, 5);
    cairo_move_to(cr, 186, 70);
    cairo_line_to(cr, 186, 50);
    cairo_move_to(cr, 186, 70);
    cairo_line_to(cr, 200, 78);
    stroke(cr, hex(0xE63946), 5);
}

void waterDamage(cairo_t* cr) {
    roundBadge(cr, hex(0x48CAE4));
    // A stained wall under a cracked pipe.
    cairo_rectangle(cr, 44, 60, 168, 150);
    fillLine(cr, hex(0xFFF1E6), kInk, 5);
    ellipse(cr, 128, 150, 60, 38);
    fillRadial(cr, hex(0xA98467, 0.75), hex(0xA98467, 0), 128, 150, 64);
    // fillRadial keeps the path. Without this the stain's ellipse would be filled and outlined
    // again along with the pipe.
    cairo_new_path(cr);
    pipe(cr, 36, 220, 72, 22);
    // The crack spans the pipe body, which runs from y 61 to 83, so it has to come after the pipe.
    polygon(cr, {118, 61, 126, 72, 116, 78, 128, 84});
    outline(cr, kInk, 4);
    drop(cr, 124, 112, 16);
    drop(cr, 150, 150, 12);
    drop(cr, 104, 168, 10);
    puddle(cr, 128, 200, 60, 12);
}

}  // namespace

const std::vector<std::string>& delayKinds() {
    static const std::vector<std::string> kinds = {"electric", "waterDamage", "material", "rain"};
    return kinds;
}

std::string delayKey(const std::string& kind, bool big) { return "delay_" + kind + (big ? "_big" : "_icon"); }

// A name that matches no branch is drawn as rain, so a kind added to delayKinds() also needs a
// branch here. The small picture uses a scale of 96 / 256 = 0.375.
void paintDelay(Canvas& canvas, const std::string& kind) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 256.0, canvas.height() / 256.0);
    if (kind == "electric") electric(cr);
    else if (kind == "waterDamage") waterDamage(cr);
    else if (kind == "material") material(cr);
    else rain(cr);
    cairo_restore(cr);
}

}  // namespace art
