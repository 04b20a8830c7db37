#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text.hpp"

namespace plat::sdl {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextBox {
    float width = 0, height = 0;
    HAlign h = HAlign::Left;
    VAlign v = VAlign::Top;
    bool wrap = true;
    float lineSpacing = 1;
};

// How wide a piece of text is and how far apart lines are, in layout units. Only the style
// of the run (colour aside) matters, not its own text.
struct TextMetrics {
    std::function<float(std::string_view, const eng::TextRun&)> width;
    std::function<float(const eng::TextRun&)> lineHeight;
};

// A run placed in the box: x, y of its top-left corner relative to the box's top-left.
struct PlacedRun {
    eng::TextRun run;
    float x = 0, y = 0, width = 0, lineHeight = 0;
};

struct TextLayout {
    std::vector<PlacedRun> runs;
    int lines = 0;
    float width = 0, height = 0;  // of the text block
};

// Lays runs out into lines: breaks at spaces when wrapping and the next word would pass the
// box's width (a word longer than a line stays whole), and at every newline; then aligns.
// `base` is the label's own style, for the height of empty lines.
TextLayout layoutText(const std::vector<eng::TextRun>& runs, const eng::TextRun& base, const TextBox& box, const TextMetrics& m);

}  // namespace plat::sdl
