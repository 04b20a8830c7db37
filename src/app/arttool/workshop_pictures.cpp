#include "workshop_pictures.hpp"

#include "drawing_kit.hpp"
#include "ui_controls.hpp"

namespace art {

namespace {

void paintPause(Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 256.0, canvas.height() / 256.0);
    // The warning colour of the delays, so a held job reads as part of the same story.
    kit::roundBadge(cr, hex(0xEB5757));
    for (double x : {92.0, 140.0}) {
        cairo_rectangle(cr, x, 76, 26, 104);
        kit::fill(cr, hex(0xFFFFFF));
    }
    cairo_restore(cr);
}

}  // namespace

std::vector<PictureJob> workshopPictures() {
    return {
        {"icon_pause", 128, 128, false, paintPause},
        {"badge_max", 240, 96, false, [](Canvas& c) { paintRibbon(c, "MAX", hex(0x2FB36B)); }},
    };
}

}  // namespace art
