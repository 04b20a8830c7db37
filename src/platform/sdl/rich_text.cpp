/*
 * Reads the text once from left to right, gathering characters in a pending string and writing
 * them out as a run whenever the style changes. A stack of open tags holds the style to return to
 * when each one closes. Colour arguments go through parseColor(), which also works on its own.
 * Whatever is not a valid tag is kept as plain characters, so parsing has no failure result.
 */
#include "platform/sdl/rich_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace plat::sdl {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    std::string_view name;
    int r, g, b, a;
};
// Names are in lower case, because parseColor() lowers what it is given before comparing.
constexpr Named kNames[] = {
    {"black", 0, 0, 0, 255},       {"white", 255, 255, 255, 255}, {"red", 255, 0, 0, 255},
    {"green", 0, 128, 0, 255},     {"lime", 0, 255, 0, 255},      {"blue", 0, 0, 255, 255},
    {"yellow", 255, 255, 0, 255},  {"cyan", 0, 255, 255, 255},    {"aqua", 0, 255, 255, 255},
    {"magenta", 255, 0, 255, 255}, {"orange", 255, 165, 0, 255},  {"purple", 128, 0, 128, 255},
    {"grey", 128, 128, 128, 255},  {"gray", 128, 128, 128, 255},  {"brown", 165, 42, 42, 255},
    {"navy", 0, 0, 128, 255},      {"teal", 0, 128, 128, 255},    {"olive", 128, 128, 0, 255},
    {"maroon", 128, 0, 0, 255},    {"silver", 192, 192, 192, 255}, {"darkblue", 0, 0, 160, 255},
    {"lightblue", 173, 216, 230, 255}, {"clear", 0, 0, 0, 0},
};

enum class Tag { Color, Bold, Italic, Size };

// Keeps the whole style from before the tag, so closing an inner colour brings back the outer one.
struct Open {
    Tag tag;
    TextStyle before;
};

std::optional<Tag> tagNamed(std::string_view n) {
    if (n == "color") return Tag::Color;
    if (n == "b") return Tag::Bold;
    if (n == "i") return Tag::Italic;
    if (n == "size") return Tag::Size;
    return std::nullopt;
}

std::string lower(std::string_view s) {
    std::string o(s);
    // The unsigned char matters: std::tolower is undefined for negative values, which the bytes of
    // UTF-8 text can be.
    std::transform(o.begin(), o.end(), o.begin(), [](unsigned char c) { return std::tolower(c); });
    return o;
}

}  // namespace

// out is written only on success, so the caller's colour survives a false result.
bool parseColor(std::string_view spec, eng::Color& out) {
    // At least two characters are needed, or a lone quote would count as both the opening and the
    // closing one.
    if (spec.size() >= 2 && (spec.front() == '"' || spec.front() == '\'') && spec.back() == spec.front())
        spec = spec.substr(1, spec.size() - 2);
    if (!spec.empty() && spec[0] == '#') {
        std::string_view h = spec.substr(1);
        int v[8];
        // The modulo keeps the write inside v for overlong input: a ninth digit lands in v[0], and
        // i >= 8 then refuses the colour.
        for (size_t i = 0; i < h.size(); ++i)
            if ((v[i % 8] = hexDigit(h[i])) < 0 || i >= 8) return false;
        auto pair = [&](int i) { return v[i] * 16 + v[i + 1]; };
        switch (h.size()) {
            // A single digit stands for itself twice, which is a factor of 17: f gives 15 * 17 =
            // 255 and 8 gives 136.
            case 3: out = eng::Color::rgb255(v[0] * 17, v[1] * 17, v[2] * 17); return true;
            case 4: out = eng::Color::rgb255(v[0] * 17, v[1] * 17, v[2] * 17, v[3] * 17); return true;
            case 6: out = eng::Color::rgb255(pair(0), pair(2), pair(4)); return true;
            case 8: out = eng::Color::rgb255(pair(0), pair(2), pair(4), pair(6)); return true;
            default: return false;
        }
    }
    std::string n = lower(spec);
    for (const auto& c : kNames)
        if (c.name == n) {
            out = eng::Color::rgb255(c.r, c.g, c.b, c.a);
            return true;
        }
    return false;
}

std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base) {
    std::vector<TextRun> runs;
    std::vector<Open> open;
    TextStyle style = base;
    std::string pending;

    auto flush = [&] {
        if (pending.empty()) return;
        // Equal styles meet when a tag pair enclosed nothing: "a<b></b>c" becomes the single run
        // "ac".
        if (!runs.empty() && runs.back().style == style) runs.back().text += pending;
        else runs.push_back({std::move(pending), style});
        // After the move the string's content is unspecified, so it has to be emptied before it is
        // used again.
        pending.clear();
    };

    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            pending += text[i++];
            continue;
        }
        size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            pending.append(text.substr(i));
            break;
        }
        std::string_view body = text.substr(i + 1, close - i - 1);
        bool ok = false;
        if (!body.empty() && body[0] == '/') {
            auto t = tagNamed(lower(body.substr(1)));
            // Only the innermost open tag can be closed: in "<b><i>x</b>" the "</b>" stays as text
            // and the style remains bold italic.
            if (t && !open.empty() && open.back().tag == *t) {
                flush();
                style = open.back().before;
                open.pop_back();
                ok = true;
            }
        } else {
            size_t eq = body.find('=');
            auto t = tagNamed(lower(body.substr(0, eq)));
            if (t) {
                // Changes go to a copy, so a tag with a bad argument leaves the current style
                // alone.
                TextStyle next = style;
                std::string_view arg = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
                switch (*t) {
                    case Tag::Color: ok = eq != std::string_view::npos && parseColor(arg, next.color); break;
                    // "<b=1>" is refused and stays as text.
                    case Tag::Bold: ok = arg.empty(); next.bold = true; break;
                    case Tag::Italic: ok = arg.empty(); next.italic = true; break;
                    case Tag::Size: {
                        float v = 0;
                        auto r = std::from_chars(arg.data(), arg.data() + arg.size(), v);
                        // The whole argument must be a number, so "12px" is refused. Zero is
                        // refused as well, since size 0 means the label's own size.
                        ok = r.ec == std::errc{} && r.ptr == arg.data() + arg.size() && v > 0;
                        next.size = v;
                        break;
                    }
                }
                if (ok) {
                    // Text gathered so far belongs to the old style and must be written out before
                    // the switch.
                    flush();
                    open.push_back({*t, style});
                    style = next;
                }
            }
        }
        if (ok) i = close + 1;
        else pending += text[i++];
    }
    flush();
    return runs;
}

}  // namespace plat::sdl
