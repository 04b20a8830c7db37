/*
 * Paints the full-screen pictures with cairo in a fixed 1080 by 1920 space, which paintBackground
 * stretches to the canvas at hand. It picks one scene function by name, and each scene paints from
 * back to front, so the order of calls decides what covers what. The small shape helpers add to
 * the context's current path and then paint it. fillVertical and fillRadial leave that path in
 * place, which is why cairo_new_path follows them. Scattered details come from generators seeded
 * by a fixed name, so a picture comes out the same on every run.
 */
#include "backgrounds.hpp"

#include "drawing_kit.hpp"

#include <cmath>

namespace art {
namespace {

using namespace kit;
// Doubles on purpose: divisions such as canvas.width() / W would otherwise drop the fraction.
constexpr double W = kBackgroundWidth, H = kBackgroundHeight;

// Stops run from 0 at the top edge to 1 at the bottom edge.
void sky(cairo_t* cr, std::initializer_list<std::pair<double, Rgb>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, H);
    for (auto [at, c] : stops) cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this only gives up ours.
    cairo_pattern_destroy(p);
}

// All four shapes go into one path and are filled once, so a translucent cloud shows no darker
// patches where they overlap. It reaches about s to either side of cx.
void cloud(cairo_t* cr, double cx, double cy, double s, double alpha) {
    circle(cr, cx - s * 0.55, cy, s * 0.42);
    circle(cr, cx, cy - s * 0.22, s * 0.55);
    circle(cr, cx + s * 0.55, cy - s * 0.02, s * 0.45);
    roundedRect(cr, cx - s * 0.95, cy, s * 1.9, s * 0.42, s * 0.21);
    fill(cr, hex(0xFFFFFF, alpha));
}

// The ridge swings by amp around y, with 1.2 waves across the width. Steps of 20 land exactly on
// the right edge, as 1080 / 20 is 54.
void hill(cairo_t* cr, double y, double amp, double phase, Rgb top, Rgb bottom) {
    cairo_move_to(cr, 0, H);
    for (double x = 0; x <= W; x += 20) cairo_line_to(cr, x, y + amp * std::sin(x / W * 2.4 * M_PI + phase));
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    fillVertical(cr, top, bottom, y - amp, H);
    // fillVertical kept the hill's path; without this the next shape would be painted together
    // with it.
    cairo_new_path(cr);
}

// x is the middle, ground the foot of the walls and s their width; the rest scales with s. For s =
// 120 the walls are 84 high and the roof peaks 138 above the ground.
void cottage(cairo_t* cr, double x, double ground, double s, Rgb wall, Rgb roof) {
    cairo_rectangle(cr, x - s * 0.5, ground - s * 0.7, s, s * 0.7);
    fillLine(cr, wall, darken(wall, 0.5), s * 0.04);
    polygon(cr, {x - s * 0.65, ground - s * 0.66, x, ground - s * 1.15, x + s * 0.65, ground - s * 0.66});
    fillLine(cr, roof, darken(roof, 0.5), s * 0.04);
    cairo_rectangle(cr, x - s * 0.1, ground - s * 0.4, s * 0.2, s * 0.4);
    fill(cr, darken(roof, 0.2));
    cairo_rectangle(cr, x + s * 0.2, ground - s * 0.5, s * 0.18, s * 0.16);
    fill(cr, hex(0xFFF3B0));
}

void roundTree(cairo_t* cr, double x, double ground, double s, Rgb leaf) {
    cairo_rectangle(cr, x - s * 0.08, ground - s * 0.6, s * 0.16, s * 0.6);
    fill(cr, hex(0x7A5233));
    circle(cr, x, ground - s * 0.85, s * 0.42);
    // The light centre sits up and to the left of the crown's own centre, so the tree looks lit
    // from that side.
    fillRadial(cr, lighten(leaf, 0.3), leaf, x - s * 0.15, ground - s, s * 0.6);
    cairo_new_path(cr);
}

// cy is the middle of the name. The roof outline runs along its outer edge and back along the
// inner one, leaving a band 50 thick at the peak. The chimney comes later, so its foot covers the
// slope.
void logo(cairo_t* cr, double cy) {
    // A roof over the name.
    polygon(cr, {W / 2 - 300, cy - 70, W / 2, cy - 230, W / 2 + 300, cy - 70, W / 2 + 250, cy - 70, W / 2, cy - 180,
                 W / 2 - 250, cy - 70});
    fillLine(cr, hex(0xE4572E), hex(0x7A2712), 10);
    cairo_rectangle(cr, W / 2 + 150, cy - 215, 50, 90);
    fillLine(cr, hex(0xB5533C), hex(0x5A2A1E), 8);
    label(cr, "Flipstead", W / 2, cy, 150, hex(0xFFFFFF), hex(0x2E4A7D), 14);
    label(cr, "flip  \u2022  rent  \u2022  thrive", W / 2, cy + 115, 48, hex(0xFFF8E1), hex(0x2E4A7D), 6);
}

void signin(cairo_t* cr) {
    sky(cr, {{0, hex(0x6EC6FF)}, {0.55, hex(0xCDEEFF)}, {1, hex(0xE8F8FF)}});
    circle(cr, 860, 260, 120);
    fillRadial(cr, hex(0xFFF6B0), hex(0xFFD54F), 860, 260, 120);
    cairo_new_path(cr);
    // Twelve rays, 30 degrees apart, start 30 outside the sun's disc. Each has its own move_to, so
    // one stroke paints them all.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        cairo_move_to(cr, 860 + std::cos(a) * 150, 260 + std::sin(a) * 150);
        cairo_line_to(cr, 860 + std::cos(a) * 200, 260 + std::sin(a) * 200);
    }
    stroke(cr, hex(0xFFE082, 0.8), 14);
    cloud(cr, 220, 240, 150, 0.95);
    cloud(cr, 640, 520, 110, 0.85);
    cloud(cr, 180, 820, 90, 0.7);
    hill(cr, 1380, 40, 0.5, hex(0xA5DE7B), hex(0x6CBF4C));
    cottage(cr, 200, 1390, 120, hex(0xF6D680), hex(0xB5523B));
    cottage(cr, 820, 1370, 140, hex(0x8EC5E8), hex(0x3D5A80));
    roundTree(cr, 380, 1400, 140, hex(0x4CAF50));
    roundTree(cr, 980, 1380, 120, hex(0x43A047));
    hill(cr, 1560, 50, 2.0, hex(0x8FD16A), hex(0x4E9F3D));
    cottage(cr, 560, 1560, 110, hex(0xF2B5C4), hex(0x7B4B6B));
    roundTree(cr, 120, 1590, 160, hex(0x388E3C));
    hill(cr, 1760, 40, 3.5, hex(0x7CC55A), hex(0x3E8E2F));
    logo(cr, 600);
}

void loading(cairo_t* cr) {
    sky(cr, {{0, hex(0x3A2F6B)}, {0.45, hex(0xC96B8F)}, {0.75, hex(0xFFB38A)}, {1, hex(0xFFD9A8)}});
    Rng rng = Rng::forName("loading-stars");
    for (int i = 0; i < 80; ++i) {
        // One draw per declarator or call keeps the order of draws fixed. An extra draw in this
        // loop would move the stars after it.
        const double x = rng.uniform(0, W), y = rng.uniform(0, 800);
        star(cr, x, y, rng.uniform(4, 9), 2, 4);
        fill(cr, hex(0xFFFFFF, rng.uniform(0.4, 0.9)));
    }
    circle(cr, 540, 1330, 220);
    // The gradient reaches past the circle, 260 against 220, so about 15 percent of the glow is
    // left at the rim. The hill painted next hides the lower part.
    fillRadial(cr, hex(0xFFF1C1), hex(0xFFB347, 0.0), 540, 1330, 260);
    cairo_new_path(cr);
    hill(cr, 1420, 30, 1.0, hex(0x6A4C93), hex(0x4A3470));
    for (int i = 0; i < 7; ++i) {
        const Rgb walls[] = {hex(0xF6D680), hex(0x8EC5E8), hex(0xA8D5A2), hex(0xF2B5C4)};
        // The different remainders vary height, size and wall colour without a repeat among the
        // seven. For i = 5: x 855, ground 1460, size 138, second colour.
        cottage(cr, 80 + i * 155, 1440 + (i % 2) * 20, 110 + (i % 3) * 14, darken(walls[i % 4], 0.25), hex(0x3B2A55));
    }
    hill(cr, 1600, 40, 2.4, hex(0x3F2D63), hex(0x2A1D45));
    logo(cr, 560);
}

void gameplay(cairo_t* cr) {
    sky(cr, {{0, hex(0x9ED8FF)}, {0.5, hex(0xE3F4FF)}, {0.62, hex(0xF2FAF0)}, {1, hex(0xC9EBB4)}});
    cloud(cr, 200, 300, 130, 0.9);
    cloud(cr, 820, 200, 110, 0.85);
    cloud(cr, 640, 560, 80, 0.6);
    // Distant trees along the horizon.
    for (int i = 0; i < 14; ++i) {
        // Spacing of 84 is less than the smallest diameter of 120, so the crowns merge into one
        // band. The meadow then covers everything below 1180.
        const double x = i * 84 + 20;
        circle(cr, x, 1180 - (i % 3) * 18, 60 + (i % 2) * 16);
    }
    fill(cr, hex(0xA5D98A, 0.8));
    cairo_rectangle(cr, 0, 1180, W, H - 1180);
    fillVertical(cr, hex(0xB7E49B), hex(0x8CCB6E), 1180, H);
    cairo_new_path(cr);
    Rng rng = Rng::forName("gameplay-grass");
    for (int i = 0; i < 260; ++i) {
        // Starting at 1200 keeps the blade tips, 14 higher, below the horizon at 1180.
        const double x = rng.uniform(0, W), y = rng.uniform(1200, H);
        cairo_move_to(cr, x - 6, y);
        cairo_line_to(cr, x, y - 14);
        cairo_line_to(cr, x + 6, y);
    }
    stroke(cr, hex(0x6FAE52, 0.5), 3);
}

void store(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, W, H);
    fillRadial(cr, hex(0x8E5CF7), hex(0x2B1266), W / 2, H * 0.3, H * 0.9);
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
        // Each wedge fills half of its 22.5 degree step, and the other half stays dark. A length
        // of 2200 passes even the farthest corner, about 1450 away.
        const double a0 = i * M_PI / 8, a1 = a0 + M_PI / 16;
        cairo_move_to(cr, W / 2, H * 0.3);
        cairo_line_to(cr, W / 2 + std::cos(a0) * 2200, H * 0.3 + std::sin(a0) * 2200);
        cairo_line_to(cr, W / 2 + std::cos(a1) * 2200, H * 0.3 + std::sin(a1) * 2200);
        cairo_close_path(cr);
    }
    fill(cr, hex(0xFFFFFF, 0.06));
    Rng rng = Rng::forName("store-sparkles");
    for (int i = 0; i < 36; ++i) {
        const double x = rng.uniform(0, W), y = rng.uniform(0, H), s = rng.uniform(14, 34);
        // The remainder deals out gems, discs and stars in turn, twelve of each.
        if (i % 3 == 0) {
            polygon(cr, {x - s * 0.6, y - s * 0.4, x + s * 0.6, y - s * 0.4, x + s, y, x, y + s, x - s, y});
            fill(cr, hex(0x5FE3D6, 0.25));
        } else if (i % 3 == 1) {
            circle(cr, x, y, s * 0.7);
            fill(cr, hex(0xFFD54F, 0.22));
        } else {
            star(cr, x, y, s, s * 0.25, 4);
            fill(cr, hex(0xFFFFFF, 0.5));
        }
    }
}

}  // namespace

// A name added here also needs a branch in paintBackground, or it is painted as gameplay.
const std::vector<std::string>& backgroundNames() {
    static const std::vector<std::string> names = {"signin", "loading", "gameplay", "store"};
    return names;
}

std::string backgroundKey(const std::string& name) { return "bg_" + name; }

void paintBackground(Canvas& canvas, const std::string& name) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    // A 540 by 960 canvas gives 0.5 both ways; another aspect ratio stretches the picture. The
    // save and restore around it keep the scale from reaching the caller's later drawing.
    cairo_scale(cr, canvas.width() / W, canvas.height() / H);
    if (name == "signin") signin(cr);
    else if (name == "loading") loading(cr);
    else if (name == "store") store(cr);
    else gameplay(cr);
    cairo_restore(cr);
}

}  // namespace art
