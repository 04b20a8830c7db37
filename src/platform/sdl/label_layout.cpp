/*
 * Sizes a label's runs in drawable pixels and hands them to layoutText with the box and two
 * callbacks that measure through the font cache.
 */
#include "platform/sdl/label_layout.hpp"

#include <algorithm>
#include <cmath>

namespace plat::sdl {

int runPixelSize(const eng::Text& t, const eng::TextRun& r, float k) {
    // Font size 40, sizeScale 0.5 and k 0.75 give 15; tiny products stop at 1.
    return std::max(1, static_cast<int>(std::lround(t.fontSize * r.sizeScale * k)));
}

TextLayout layoutLabel(const eng::Text& t, FontCache& fonts, float w, float h, float k) {
    auto runs = eng::textRuns(t);
    TextBox box;
    box.width = w;
    box.height = h;
    box.wrap = t.wrapping && w > 0;
    int a = static_cast<int>(t.alignment);
    // Alignment counts along rows of three: 5 gives column 2, row 1.
    box.h = static_cast<HAlign>(a % 3);
    box.v = static_cast<VAlign>(a / 3);
    TextMetrics m;
    m.width = [&](std::string_view s, const eng::TextRun& r) {
        return static_cast<float>(fonts.width(std::string(s), runPixelSize(t, r, k), r.bold, r.italic));
    };
    m.lineHeight = [&](const eng::TextRun& r) { return static_cast<float>(fonts.lineSkip(runPixelSize(t, r, k), r.bold, r.italic)); };
    eng::TextRun base;
    base.color = t.color;
    base.bold = t.bold;
    return layoutText(runs, base, box, m);
}

}  // namespace plat::sdl
