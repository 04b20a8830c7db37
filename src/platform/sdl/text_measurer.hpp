#pragma once
#include <string>
#include <unordered_map>

#include "engine/ui/layout.hpp"
#include "platform/sdl/font_cache.hpp"
#include "platform/sdl/sdl_context.hpp"

namespace eng {
class World;
}

namespace plat::sdl {

// Sizes of labels with the fonts the renderer draws, so layout groups and size fitters
// place text where it will be drawn.
class FontTextMeasurer : public eng::ui::TextMeasurer {
public:
    eng::Vec2 measure(const eng::Text& t, float maxWidth) override;
    // Makes it the world's measurer unless it has one.
    static void install(eng::World& w);

private:
    SdlContext sdl_{false};
    FontCache fonts_;
    // Layout asks for the same labels many times a frame.
    std::unordered_map<std::string, eng::Vec2> sizes_;
};

}  // namespace plat::sdl
