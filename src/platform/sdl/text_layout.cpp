/*
 * Breaks styled text into lines and gives each stretch of it a position in a box. The runs are cut
 * into words, spaces and newlines, these are measured and gathered greedily into lines, and the
 * lines are then aligned and turned back into placed runs. Pieces point into the caller's runs for
 * their style, so the runs must stay put until the layout is returned. Empty input still yields
 * one line, as high as the base style's.
 */
#include "platform/sdl/text_layout.hpp"

#include <algorithm>

namespace plat::sdl {
namespace {

bool sameStyle(const eng::TextRun& a, const eng::TextRun& b) {
    return a.color == b.color && a.bold == b.bold && a.italic == b.italic && a.sizeScale == b.sizeScale;
}

enum class Kind { Word, Space, Newline };

struct Piece {
    Kind kind;
    std::string text;
    const eng::TextRun* style;  // the run it came from
    float width = 0;
};

std::vector<Piece> split(const std::vector<eng::TextRun>& runs) {
    std::vector<Piece> out;
    for (const auto& r : runs) {
        size_t i = 0;
        while (i < r.text.size()) {
            char c = r.text[i];
            if (c == '\n') {
                out.push_back({Kind::Newline, "", &r});
                ++i;
                continue;
            }
            bool space = c == ' ' || c == '\t';
            size_t j = i;
            while (j < r.text.size() && r.text[j] != '\n' && ((r.text[j] == ' ' || r.text[j] == '\t') == space)) ++j;
            out.push_back({space ? Kind::Space : Kind::Word, r.text.substr(i, j - i), &r});
            i = j;
        }
    }
    return out;
}

struct Line {
    std::vector<Piece> pieces;
    float width = 0;
};

void trimTrailingSpaces(Line& l) {
    while (!l.pieces.empty() && l.pieces.back().kind == Kind::Space) {
        // The width has to shrink with the pieces, or centred and right-aligned lines would sit
        // too far left.
        l.width -= l.pieces.back().width;
        l.pieces.pop_back();
    }
}

}  // namespace

TextLayout layoutText(const std::vector<eng::TextRun>& runs, const eng::TextRun& base, const TextBox& box, const TextMetrics& m) {
    std::vector<Piece> pieces = split(runs);
    for (auto& p : pieces)
        if (p.kind != Kind::Newline) p.width = m.width(p.text, *p.style);

    std::vector<Line> lines(1);
    size_t i = 0;
    while (i < pieces.size()) {
        Piece& p = pieces[i];
        if (p.kind == Kind::Newline) {
            trimTrailingSpaces(lines.back());
            lines.emplace_back();
            ++i;
            continue;
        }
        if (p.kind == Kind::Space) {
            // Spaces at the start of a wrapped line are dropped; a leading space of the text stays.
            bool wrappedStart = lines.back().pieces.empty() && lines.size() > 1 && i > 0 && pieces[i - 1].kind != Kind::Newline;
            if (!wrappedStart) {
                lines.back().width += p.width;
                lines.back().pieces.push_back(p);
            }
            ++i;
            continue;
        }
        // A word may continue across runs of different styles: place it as one.
        size_t j = i;
        float w = 0;
        while (j < pieces.size() && pieces[j].kind == Kind::Word) w += pieces[j++].width;
        Line& cur = lines.back();
        // The small slack absorbs rounding in the summed widths. In a box of 100, a line at 65
        // including its space takes a word of 35, while one of 36 starts a new line. A line
        // without pieces takes a word of any width.
        if (box.wrap && !cur.pieces.empty() && cur.width + w > box.width + 0.01f) {
            trimTrailingSpaces(cur);
            lines.emplace_back();
        }
        for (size_t k = i; k < j; ++k) {
            lines.back().width += pieces[k].width;
            lines.back().pieces.push_back(pieces[k]);
        }
        i = j;
    }
    trimTrailingSpaces(lines.back());

    TextLayout out;
    out.lines = static_cast<int>(lines.size());
    std::vector<float> heights;
    for (const auto& l : lines) {
        // A line with nothing left after trimming takes the base style's height; otherwise its
        // tallest style counts: heights 20 and 30 at spacing 1.5 give 45.
        float h = l.pieces.empty() ? m.lineHeight(base) : 0;
        for (const auto& p : l.pieces) h = std::max(h, m.lineHeight(*p.style));
        heights.push_back(h * box.lineSpacing);
        out.height += h * box.lineSpacing;
        out.width = std::max(out.width, l.width);
    }
    float y = 0;
    switch (box.v) {
        case VAlign::Top: y = 0; break;
        // Text higher than the box spills over evenly: a block of 60 in a box of 40 starts at -10.
        case VAlign::Middle: y = (box.height - out.height) / 2; break;
        case VAlign::Bottom: y = box.height - out.height; break;
    }
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x = 0;
        switch (box.h) {
            case HAlign::Left: x = 0; break;
            case HAlign::Center: x = (box.width - l.width) / 2; break;
            case HAlign::Right: x = box.width - l.width; break;
        }
        for (const auto& p : l.pieces) {
            // Neighbours of one style become one run, drawn as one texture.
            if (!out.runs.empty() && out.runs.back().y == y && sameStyle(out.runs.back().run, *p.style) &&
                out.runs.back().x + out.runs.back().width == x) {
                // The piece begins exactly where the last run ends, so widening that run is
                // enough.
                out.runs.back().run.text += p.text;
                out.runs.back().width += p.width;
            } else {
                eng::TextRun r = *p.style;
                r.text = p.text;
                out.runs.push_back({std::move(r), x, y, p.width, heights[li]});
            }
            x += p.width;
        }
        y += heights[li];
    }
    return out;
}

}  // namespace plat::sdl
