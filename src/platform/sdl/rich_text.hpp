#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.hpp"

namespace plat::sdl {

// A stretch of text drawn in one style.
struct TextStyle {
    eng::Color color;
    bool bold = false;
    bool italic = false;
    float size = 0;  // layout units; 0 keeps the label's size
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string text;
    TextStyle style;
};

// Splits a label's text at its rich-text tags: <color=#RRGGBB[AA]> or a colour name,
// <b>, <i>, <size=N>, each closed by its </tag>; tags nest. A tag that is not one of
// these, or a closing tag with nothing open, stays in the text as written.
std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or one of the usual colour names.
bool parseColor(std::string_view spec, eng::Color& out);

}  // namespace plat::sdl
