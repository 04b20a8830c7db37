#include "backend/json_text.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How many bytes from `p` on need neither escaping nor a check of their UTF-8.
// Replies are mostly long runs of plain text, so whole blocks are tested at once.
std::size_t plainPrefix(const char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // As signed bytes, everything past ASCII is below 0x20 too: one compare finds both.
    const __m128i space = _mm_set1_epi8(0x20), quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i special = _mm_or_si128(_mm_cmplt_epi8(v, space),
                                             _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)));
        if (const int mask = _mm_movemask_epi8(special)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        if ((word & kHighs) || needsEscape(word)) break;
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    }
    return i;
}

// Quoted and escaped as the library does it; false (nothing appended) when the text has a
// byte past ASCII, whose UTF-8 the library checks and mends.
bool appendAsciiString(std::string& out, std::string_view s) {
    const std::size_t start = out.size();
    out.reserve(start + s.size() + 2);
    out.push_back('"');
    const char* p = s.data();
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const std::size_t run = plainPrefix(p + i, n - i);
        out.append(p + i, run);
        i += run;
        if (i == n) break;
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80) {
            out.resize(start);
            return false;
        }
        appendEscaped(out, c);
        ++i;
    }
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

void appendJsonString(std::string& out, std::string_view text) {
    if (!appendAsciiString(out, text)) out += libraryText(Json(std::string(text)));
}

void appendJsonText(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out.push_back(',');
            first = false;
            appendJsonString(out, it.key());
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
        appendJsonString(out, value.get_ref<const std::string&>());
        return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::null: out += "null"; return;
    case Json::value_t::number_integer: appendInteger(out, value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: appendInteger(out, value.get<std::uint64_t>()); return;
    default: out += libraryText(value); return;  // floating point, binary, discarded
    }
}

}  // namespace backend
