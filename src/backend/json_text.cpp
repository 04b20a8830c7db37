#include "backend/json_text.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace backend {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// A high bit in each byte of `x` that equals `c`; exact for ASCII words.
constexpr std::uint64_t bytesEqual(std::uint64_t x, unsigned char c) {
    const std::uint64_t y = x ^ (kOnes * c);
    return (y - kOnes) & ~y & kHighs;
}

// Whether an ASCII word holds a byte that JSON must escape.
constexpr bool needsEscape(std::uint64_t x) {
    return (((x - kOnes * 0x20) & ~x & kHighs) | bytesEqual(x, '"') | bytesEqual(x, '\\')) != 0;
}

void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: {
        static constexpr char hex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(escaped, sizeof escaped);
    }
    }
}

// Quoted and escaped as the library does it; false (nothing appended) when the text has a
// byte past ASCII, whose UTF-8 the library checks and mends. Replies are mostly long runs of
// plain text, so they are scanned eight bytes at a time.
bool appendAsciiString(std::string& out, std::string_view s) {
    const std::size_t start = out.size();
    out.reserve(start + s.size() + 2);
    out.push_back('"');
    const char* p = s.data();
    const std::size_t n = s.size();
    std::size_t run = 0, i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            if (word & kHighs) break;
            if (!needsEscape(word)) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80) break;
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(p + run, i - run);
        appendEscaped(out, c);
        run = ++i;
    }
    if (i < n) {
        out.resize(start);
        return false;
    }
    out.append(p + run, n - run);
    out.push_back('"');
    return true;
}

std::string libraryText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <typename Int>
void appendInteger(std::string& out, Int v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}

}  // namespace

void appendJsonText(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out.push_back(',');
            first = false;
            if (!appendAsciiString(out, it.key())) out += libraryText(Json(it.key()));
            out.push_back(':');
            appendJsonText(out, it.value());
        }
        out.push_back('}');
        return;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& item : value) {
            if (!first) out.push_back(',');
            first = false;
            appendJsonText(out, item);
        }
        out.push_back(']');
        return;
    }
    case Json::value_t::string:
        if (!appendAsciiString(out, value.get_ref<const std::string&>())) out += libraryText(value);
        return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::number_integer: appendInteger(out, value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: appendInteger(out, value.get<std::uint64_t>()); return;
    default: out += libraryText(value); return;  // floating point, binary, discarded
    }
}

}  // namespace backend
