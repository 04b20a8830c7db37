#include "platform/sdl/text_measurer.hpp"

#include <memory>

#include "engine/world.hpp"
#include "platform/sdl/label_layout.hpp"

namespace plat::sdl {

eng::Vec2 FontTextMeasurer::measure(const eng::Text& t, float maxWidth) {
    // At one pixel per unit: the label's own units.
    TextLayout l = layoutLabel(t, fonts_, maxWidth, 0, 1);
    return {l.width, l.height};
}

void FontTextMeasurer::install(eng::World& w) {
    if (!w.service<eng::ui::TextMeasurer>()) w.setService<eng::ui::TextMeasurer>(std::make_unique<FontTextMeasurer>());
}

}  // namespace plat::sdl
