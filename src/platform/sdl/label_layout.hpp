#pragma once
#include "engine/ui/text.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/text_layout.hpp"

namespace plat::sdl {

// A label's text laid out in drawable pixels: `pixelsPerUnit` turns its font size and box
// into pixels. Width 0 or less means no wrapping limit.
TextLayout layoutLabel(const eng::Text& t, FontCache& fonts, float boxWidth, float boxHeight, float pixelsPerUnit);

// The pixel size of a run of that label.
int runPixelSize(const eng::Text& t, const eng::TextRun& r, float pixelsPerUnit);

}  // namespace plat::sdl
