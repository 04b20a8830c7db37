/*
 * Paints the promotion cards and lists them, both from one table of rows. A row ties a network and
 * an ad unit to a key, a size and a painter. houseAdPictures() turns the rows into picture jobs
 * and houseAdManifests() groups the same rows by network, so key and size agree on both sides. The
 * painters use fixed coordinates that suit the sizes in the table, so a changed card size needs a
 * new layout too.
 */
#include "house_ad_cards.hpp"

#include "drawing_kit.hpp"
#include "house_painter.hpp"
#include "game/profile/build_settings.hpp"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

using namespace kit;


// The unit is the lookup key inside a network's manifest, so two rows of one network must not
// share it: the later row would replace the earlier.
struct CardDef {
    std::string network, unit, key;
    int width, height;
    void (*paint)(Canvas&);
};

void background(cairo_t* cr, double w, double h, Rgb top, Rgb bottom) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, top, bottom, 0, h);
    // fillVertical leaves the path in place for a possible outline, so it is dropped here before
    // the next shape is added.
    cairo_new_path(cr);
}

// A house picture drawn at (x, y), width wide.
void house(cairo_t* cr, const HouseLook& look, double x, double y, double width) {
    Canvas picture(kHouseWidth, kHouseHeight);
    paintHouse(picture, look);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    const double s = width / kHouseWidth;
    cairo_scale(cr, s, s);
    // The source is set after the scaling, so the finished picture shrinks as an image. One factor
    // serves both axes, and the height follows from the width.
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void pill(cairo_t* cr, const std::string& text, double cx, double cy, double w, double h, Rgb colour) {
    // The darker copy sits 8% of the height lower and shows as a thick bottom edge, about 7 pixels
    // on the banner's 86-high button. The text is not fitted to w, so the caller must leave room
    // for it.
    roundedRect(cr, cx - w / 2, cy - h / 2 + h * 0.08, w, h, h / 2);
    fill(cr, darken(colour, 0.35));
    roundedRect(cr, cx - w / 2, cy - h / 2, w, h, h / 2);
    fillVertical(cr, lighten(colour, 0.15), colour, cy - h / 2, cy + h / 2);
    cairo_new_path(cr);
    gloss(cr, cx - w / 2, cy - h / 2, w, h, h / 2, 0.25);
    label(cr, text, cx, cy, h * 0.46, hex(0xFFFFFF), darken(colour, 0.45), h * 0.05);
}

void sparkles(cairo_t* cr, const std::string& seed, double w, double h, int count) {
    Rng rng = Rng::forName(seed);
    // A star uses four draws in a fixed order, so raising count adds stars without moving the
    // earlier ones.
    for (int i = 0; i < count; ++i) {
        const double x = rng.uniform(0, w), y = rng.uniform(0, h), s = rng.uniform(6, 16);
        star(cr, x, y, s, s * 0.35, 4);
        fill(cr, hex(0xFFFFFF, rng.uniform(0.25, 0.6)));
    }
}

void paintBanner(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    background(cr, w, h, hex(0x2F80ED), hex(0x1A4FA0));
    sparkles(cr, "housead_banner", w, h, 14);
    cairo_rectangle(cr, 0, 0, w, 6);
    fill(cr, hex(0xFFC94A));
    house(cr, {false, 9, 2}, 14, 14, 200);
    label(cr, "Fixer-uppers for sale!", 580, 62, 50, hex(0xFFFFFF), hex(0x0F2F66), 4);
    label(cr, "Renovate them and sell for a profit", 580, 122, 32, hex(0xDCE9FF), hex(0x0F2F66), 0, false);
    // Centred at 990 and 150 wide, the button ends at 1065, 15 pixels inside the 1080-wide card.
    pill(cr, "BUY", 990, 88, 150, 86, hex(0xFF9F1C));
}

// A full-screen card: sky, ground, a title over the picture and a call to action below.
void fullScreenFrame(cairo_t* cr, double w, double h, Rgb skyTop, Rgb skyBottom, const std::string& seed) {
    background(cr, w, h, skyTop, skyBottom);
    sparkles(cr, seed, w, h * 0.5, 30);
    cairo_move_to(cr, 0, h * 0.72);
    // The hill line swings 30 pixels around 72% of the height, 1352 to 1412 on a 1920-high card.
    // The grass gradient starts at 70%, 1344, just above the highest crest.
    for (double x = 0; x <= w; x += 20) cairo_line_to(cr, x, h * 0.72 + 30 * std::sin(x / w * 2 * M_PI));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    fillVertical(cr, hex(0x7BC96F), hex(0x3E8E41), h * 0.7, h);
    cairo_new_path(cr);
}

void paintFullScreen(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    fullScreenFrame(cr, w, h, hex(0x1A4FA0), hex(0x8EC5FF), "housead_fullscreen");
    label(cr, "NEW ON THE MARKET", w / 2, 250, 64, hex(0xFFC94A), hex(0x0F2F66), 6);
    label(cr, "Flip it. Sell it.", w / 2, 370, 110, hex(0xFFFFFF), hex(0x0F2F66), 8);
    label(cr, "Profit!", w / 2, 500, 110, hex(0xFFFFFF), hex(0x0F2F66), 8);
    // 90 pixels on the left plus 900 of house leave 90 on the right of a 1080-wide card.
    house(cr, {false, 16, 4}, 90, 640, 900);
    roundedRect(cr, 120, 1420, w - 240, 150, 30);
    fill(cr, hex(0xFFFFFF, 0.9));
    label(cr, "Three bedrooms, a garage and a fountain", w / 2, 1470, 38, hex(0x2B2B2B), hex(0x000000), 0, false);
    label(cr, "waiting for your renovation crew", w / 2, 1525, 38, hex(0x2B2B2B), hex(0x000000), 0, false);
    pill(cr, "SEE THE LISTING", w / 2, 1720, 780, 150, hex(0x5BC236));
}

void arrow(cairo_t* cr, double cx, double cy, double size) {
    polygon(cr, {cx - size, cy - size * 0.35, cx + size * 0.2, cy - size * 0.35, cx + size * 0.2, cy - size * 0.75,
                 cx + size, cy, cx + size * 0.2, cy + size * 0.75, cx + size * 0.2, cy + size * 0.35, cx - size,
                 cy + size * 0.35});
    fillLine(cr, hex(0xFF9F1C), hex(0x8A4B00), 5);
}

void paintVideo(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double w = canvas.width(), h = canvas.height();
    fullScreenFrame(cr, w, h, hex(0x4B2A7B), hex(0xF5A26B), "housead_video");
    label(cr, "FROM WRECK", w / 2, 260, 94, hex(0xFFFFFF), hex(0x2E1850), 8);
    label(cr, "TO DREAM HOME", w / 2, 390, 94, hex(0xFFC94A), hex(0x2E1850), 8);
    label(cr, "before", 270, 700, 48, hex(0xFFFFFF), hex(0x2E1850), 4);
    label(cr, "after", 810, 700, 48, hex(0xFFFFFF), hex(0x2E1850), 4);
    // Both houses share level 7 and colour 3, so the pair differs by its ruined state alone.
    house(cr, {true, 7, 3}, 20, 760, 500);
    house(cr, {false, 7, 3}, 560, 760, 500);
    // The houses end at 520 and start at 560, while the arrow spans 470 to 610. It overlaps both
    // pictures and has to be drawn after them.
    arrow(cr, w / 2, 940, 70);
    roundedRect(cr, 120, 1420, w - 240, 150, 30);
    fill(cr, hex(0xFFFFFF, 0.9));
    label(cr, "Fix the roof, paint the walls, plant the curb", w / 2, 1470, 36, hex(0x2B2B2B), hex(0x000000), 0,
          false);
    label(cr, "and rent it out to a happy tenant", w / 2, 1525, 36, hex(0x2B2B2B), hex(0x000000), 0, false);
    pill(cr, "START RENOVATING", w / 2, 1720, 820, 150, hex(0xE5484D));
}

void paintClose(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double s = canvas.width();
    circle(cr, s / 2, s / 2, s * 0.44);
    fill(cr, hex(0x1B2235));
    circle(cr, s / 2, s / 2, s * 0.42);
    outline(cr, hex(0xFFFFFF), s * 0.05);
    const double arm = s * 0.16;
    cairo_move_to(cr, s / 2 - arm, s / 2 - arm);
    cairo_line_to(cr, s / 2 + arm, s / 2 + arm);
    cairo_move_to(cr, s / 2 + arm, s / 2 - arm);
    cairo_line_to(cr, s / 2 - arm, s / 2 + arm);
    // The round cap stays set in the context, so a stroke added below would inherit it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    stroke(cr, hex(0xFFFFFF), s * 0.09);
}

const std::vector<CardDef>& cards() {
    static const std::vector<CardDef> defs = {
        {game::kAdApplicationId, game::kAdBannerUnitId, "housead_banner", kAdCardWidth, kAdBannerHeight, paintBanner},
        {game::kAdApplicationId, game::kAdInterstitialUnitId, "housead_fullscreen", kAdCardWidth, kAdFullScreenHeight,
         paintFullScreen},
        {game::kAdVideoGameId, plat::kHouseAdVideoUnit, "housead_video", kAdCardWidth, kAdFullScreenHeight, paintVideo},
    };
    return defs;
}

}  // namespace

std::vector<PictureJob> houseAdPictures() {
    std::vector<PictureJob> jobs;
    // Table rows become bundle-only jobs. The close button has no network or unit, so it is added
    // by hand below and gets no manifest entry.
    for (const auto& c : cards()) {
        PictureJob job{c.key, c.width, c.height, true, c.paint};
        job.bundleOnly = true;
        jobs.push_back(std::move(job));
    }
    jobs.push_back({"ad_close", kAdCloseSize, kAdCloseSize, false, paintClose});
    return jobs;
}

std::vector<std::pair<std::string, plat::HouseAdManifest>> houseAdManifests() {
    std::vector<std::pair<std::string, plat::HouseAdManifest>> out;
    for (const auto& c : cards()) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& m) { return m.first == c.network; });
        // insert may move the vector's storage, so its returned iterator replaces the old one.
        // Networks keep the order in which the table first names them.
        if (it == out.end()) it = out.insert(out.end(), {c.network, {}});
        it->second.cards[c.unit] = plat::HouseAdCard{c.key, 1, c.width, c.height};
    }
    return out;
}

}  // namespace art
