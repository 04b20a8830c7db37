/*
 * Splits a label's tagged text into runs of one style each. The parser collects characters in a
 * buffer and keeps a list of open tags; a run takes its style from the tags open when the buffer
 * is flushed, so the flush has to come before each change to that list. Plain text is taken from
 * the same parser, so both agree on what counts as a tag.
 */
#include "engine/ui/text.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

namespace eng {

ENG_COMPONENT(Text);

namespace {

// An empty result makes the caller keep the whole tag as literal text. Names must match exactly,
// in lower case.
std::optional<Color> parseColor(std::string_view v) {
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        auto hex = v.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha stays 255 when only six digits are given; #F4584C gives 244, 88, 76, 255.
        unsigned c[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            auto part = hex.substr(i * 2, 2);
            auto r = std::from_chars(part.data(), part.data() + 2, c[i], 16);
            // The end pointer is checked too, because "1G" parses successfully but stops after one
            // digit.
            if (r.ec != std::errc() || r.ptr != part.data() + 2) return std::nullopt;
        }
        return Color::rgb255(c[0], c[1], c[2], c[3]);
    }
    struct Named {
        std::string_view n;
        Color c;
    };
    static const Named names[] = {
        {"black", {0, 0, 0, 1}},       {"white", {1, 1, 1, 1}},          {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},           {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},      {"orange", {1, 0.647f, 0, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},
    };
    for (auto& n : names)
        if (n.n == v) return n.c;
    return std::nullopt;
}

enum class Tag { color, b, i, size };

struct Open {
    Tag tag;
    Color color;
    float size;
};

}  // namespace

std::vector<TextRun> parseRichText(std::string_view s, Color base, bool baseBold, int baseSize) {
    std::vector<TextRun> runs;
    std::vector<Open> open;
    std::string cur;
    // Tags apply from the outermost in, so the latest open one of a kind wins. Sizes replace each
    // other rather than multiply.
    auto style = [&] {
        TextRun r{{}, base, baseBold, false, 1};
        for (auto& o : open) {
            switch (o.tag) {
            case Tag::color: r.color = o.color; break;
            case Tag::b: r.bold = true; break;
            case Tag::i: r.italic = true; break;
            case Tag::size: r.sizeScale = o.size; break;
            }
        }
        return r;
    };
    auto flush = [&] {
        // Nothing pending means no run, so "<b></b>" leaves no trace.
        if (cur.empty()) return;
        TextRun r = style();
        r.text = std::move(cur);
        cur.clear();
        // Joins text whose style did not change after all: "a<b></b>c" becomes the single run
        // "ac".
        if (!runs.empty() && runs.back().color == r.color && runs.back().bold == r.bold &&
            runs.back().italic == r.italic && runs.back().sizeScale == r.sizeScale)
            runs.back().text += r.text;
        else
            runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            cur += s[i++];
            continue;
        }
        size_t close = s.find('>', i);
        if (close == std::string_view::npos) {
            cur += s.substr(i);
            break;
        }
        std::string_view body = s.substr(i + 1, close - i - 1);
        bool understood = false;
        if (!body.empty() && body[0] == '/') {
            std::string_view name = body.substr(1);
            std::optional<Tag> t;
            if (name == "color") t = Tag::color;
            else if (name == "b") t = Tag::b;
            else if (name == "i") t = Tag::i;
            else if (name == "size") t = Tag::size;
            if (t) {
                // Searches from the innermost tag outward and removes only the match, so tags may
                // cross: in "<b><i>x</b>y</i>" the y is still italic but no longer bold.
                for (size_t k = open.size(); k-- > 0;)
                    if (open[k].tag == *t) {
                        flush();
                        open.erase(open.begin() + static_cast<long>(k));
                        understood = true;
                        break;
                    }
            }
        } else if (body == "b" || body == "i") {
            flush();
            open.push_back({body == "b" ? Tag::b : Tag::i, {}, 1});
            understood = true;
        } else if (body.starts_with("color=")) {
            if (auto c = parseColor(body.substr(6))) {
                flush();
                open.push_back({Tag::color, *c, 1});
                understood = true;
            }
        } else if (body.starts_with("size=")) {
            auto v = body.substr(5);
            float n = 0;
            auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole value must be a positive number; "20px" leaves the tag in the text.
            if (r.ec == std::errc() && r.ptr == v.data() + v.size() && n > 0) {
                flush();
                // With a base size of 40, <size=20> gives 0.5. A base of 0 or less gives 1 instead
                // of a division by it.
                open.push_back({Tag::size, {}, baseSize > 0 ? n / static_cast<float>(baseSize) : 1});
                understood = true;
            }
        }
        if (understood) {
            i = close + 1;
        } else {
            // Only the "<" is taken as text and scanning resumes right behind it, so in "a <
            // <b>c</b>" the real tag after the stray sign is still found.
            cur += '<';
            ++i;
        }
    }
    flush();
    return runs;
}

std::vector<TextRun> textRuns(const Text& t) {
    if (t.richText) return parseRichText(t.text, t.color, t.bold, t.fontSize);
    if (t.text.empty()) return {};
    return {TextRun{t.text, t.color, t.bold, false, 1}};
}

std::string plainText(std::string_view richText) {
    std::string out;
    // The style arguments do not matter here, since only the text of the runs is kept.
    for (auto& r : parseRichText(richText, Color{}, false)) out += r.text;
    return out;
}

}  // namespace eng
