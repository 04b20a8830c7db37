#include "engine/format.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace eng {

namespace {

// Inserts "," between groups of three in a run of digits (no sign).
std::string groupThousands(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += ',';
        out.append(digits, i, 3);
    }
    return out;
}

constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000};

template <typename T>
std::string plain(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    if (v == 0) return "0";  // also for -0
    // Fixed notation with no precision is the shortest text that reads back as v; the
    // largest double needs 309 digits.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string formatFixed(double v, int decimals, bool thousands) {
    if (decimals < 0 || decimals > 3)
        throw std::invalid_argument(fmt::format("formatFixed: {} decimals, expected 0 to 3", decimals));
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";

    const bool negative = std::signbit(v);
    const double a = std::fabs(v);
    std::string intDigits;
    std::string fracDigits;

    int exp = 0;
    const double f = std::frexp(a, &exp);  // a = f * 2^exp, f in [0.5, 1)
    const int e2 = exp - 53;
    bool zero = true;
    if (a != 0 && e2 >= 0) {
        // Already a whole number too large for fraction bits; printing it is exact.
        intDigits = fmt::format("{:.0f}", a);
        fracDigits.assign(static_cast<size_t>(decimals), '0');
        zero = false;
    } else {
        // a = m / 2^k exactly; round m * 10^d / 2^k half up in whole integers so that
        // ties are decided on the exact value, not on a product that was itself rounded.
        const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
        const int k = -e2;
        const std::uint64_t n = m * kPow10[decimals];  // < 2^53 * 1000 < 2^63
        std::uint64_t q = 0;
        if (a != 0 && k < 64) {
            q = n >> k;
            const std::uint64_t rem = n & ((std::uint64_t{1} << k) - 1);
            if (rem >= (std::uint64_t{1} << (k - 1))) ++q;
        }
        // k >= 64 means a * 10^d < 2^63 / 2^64 < 0.5: rounds to zero.
        zero = q == 0;
        std::string digits = fmt::format("{}", q);
        if (digits.size() < static_cast<size_t>(decimals) + 1)
            digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
        intDigits = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
        fracDigits = digits.substr(digits.size() - static_cast<size_t>(decimals));
    }

    std::string out;
    if (negative && !zero) out += '-';
    out += thousands ? groupThousands(intDigits) : intDigits;
    if (decimals > 0) {
        out += '.';
        out += fracDigits;
    }
    return out;
}

std::string formatN0(double v) { return formatFixed(v, 0, true); }

std::string formatN0(std::int64_t v) {
    std::string digits = fmt::format("{}", v);
    if (v < 0) return "-" + groupThousands(digits.substr(1));
    return groupThousands(digits);
}

std::string formatN0(std::int32_t v) { return formatN0(static_cast<std::int64_t>(v)); }

std::string formatF0(double v) { return formatFixed(v, 0, false); }

std::string formatF1(double v) { return formatFixed(v, 1, false); }

std::string formatMinutesSeconds(double minutes, double seconds) {
    std::string secs = formatFixed(seconds, 0, false);
    // "00" pads the digits, not the sign: -1 reads "-01".
    const bool negative = !secs.empty() && secs[0] == '-';
    const size_t digits = secs.size() - (negative ? 1 : 0);
    if (digits < 2 && secs != "NaN") secs.insert(negative ? 1 : 0, 2 - digits, '0');
    return formatFixed(minutes, 0, false) + ":" + secs;
}

std::string formatTimer(float t) {
    // Rounding first keeps the two parts in step; the remainder rounded alone would read "9:60".
    const float whole = std::round(t);
    const float minutes = std::floor(whole / 60.0f);
    const float seconds = std::fmod(whole, 60.0f);
    return formatMinutesSeconds(minutes, seconds);
}

std::string formatMillionsM(double millions) { return formatF1(millions) + "M"; }

std::string formatMoneyM(std::int64_t amount) {
    if (amount >= 1'000'000) return formatMillionsM(static_cast<double>(amount) / 1'000'000.0);
    return formatN0(amount);
}

std::string formatCountMK(std::int64_t count) {
    if (count >= 1'000'000) return formatF1(static_cast<double>(count) / 1'000'000.0) + "M";
    if (count >= 1'000) return formatF1(static_cast<double>(count) / 1'000.0) + "K";
    return formatN0(count);
}

std::string formatPlain(float v) { return plain(v); }
std::string formatPlain(double v) { return plain(v); }

std::string formatBool(bool b) { return b ? "True" : "False"; }

}  // namespace eng
