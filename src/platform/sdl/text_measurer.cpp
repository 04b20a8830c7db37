/*
 * Measures labels by laying them out with real fonts, and remembers each size under a key built
 * from the label's properties and the width limit.
 */
#include "platform/sdl/text_measurer.hpp"

#include <memory>

#include "engine/world.hpp"
#include "platform/sdl/label_layout.hpp"

namespace plat::sdl {

eng::Vec2 FontTextMeasurer::measure(const eng::Text& t, float maxWidth) {
    // The text comes last, so a '|' inside it cannot be mistaken for a separator.
    std::string key = std::to_string(t.fontSize) + '|' + std::to_string(maxWidth) + '|' + (t.bold ? 'b' : '-') +
                      (t.richText ? 'r' : '-') + (t.wrapping ? 'w' : '-') + '|' + t.text;
    if (auto it = sizes_.find(key); it != sizes_.end()) return it->second;
    // Emptied whole past 4096 entries, which bounds the memory when texts keep changing.
    if (sizes_.size() > 4096) sizes_.clear();
    // At one pixel per unit: the label's own units.
    TextLayout l = layoutLabel(t, fonts_, maxWidth, 0, 1);
    return sizes_[key] = {l.width, l.height};
}

void FontTextMeasurer::install(eng::World& w) {
    if (!w.service<eng::ui::TextMeasurer>()) w.setService<eng::ui::TextMeasurer>(std::make_unique<FontTextMeasurer>());
}

}  // namespace plat::sdl
