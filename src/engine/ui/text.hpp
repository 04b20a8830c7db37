#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"  // so that references to this component read in any file
#include "engine/math.hpp"
#include "engine/ui/named_enum.hpp"

namespace eng {

// Where a text (or a layout group's children) sits inside its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
ENG_NAMED_ENUM(TextAnchor, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
               "LowerLeft", "LowerCenter", "LowerRight")

// A text label. With richText on, tags such as <color=#F4584CFF>..</color> and <b>..</b> stay
// in `text` and colour the runs the renderer draws (see parseRichText).
struct Text : Component {
    std::string text;
    Color color{0.196f, 0.196f, 0.196f, 1};
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrapping = true;  // off: one line that may run past the rectangle
    bool bold = false;
    bool richText = true;
    bool raycastTarget = true;

    static void describe(Describe<Text>& d) {
        d.field("text", &Text::text);
        d.field("color", &Text::color);
        d.field("fontSize", &Text::fontSize);
        d.field("alignment", &Text::alignment);
        d.field("wrapping", &Text::wrapping);
        d.field("bold", &Text::bold);
        d.field("richText", &Text::richText);
        d.field("raycastTarget", &Text::raycastTarget);
    }
};

// A stretch of text drawn in one style.
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    float sizeScale = 1;  // from <size=n>: n / the label's font size
    bool operator==(const TextRun&) const = default;
};

// Splits rich text into runs. Known tags: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>,
// <b>, <i>, <size=n> and their closing tags. A tag that is not understood, or a closing tag
// with nothing open, stays in the text as written; a tag left open runs to the end.
std::vector<TextRun> parseRichText(std::string_view text, Color base, bool baseBold = false, int baseSize = 40);
// The runs of a label as the renderer draws them (the whole text as one run when rich text is off).
std::vector<TextRun> textRuns(const Text& t);
// The text with the tags taken out.
std::string plainText(std::string_view richText);

}  // namespace eng
