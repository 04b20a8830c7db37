#pragma once
#include <cstdint>
#include <string>

// The game's display formats. Numbers are rounded half away from zero on their exact binary
// value, and a result that rounds to zero never carries a minus sign ("0", not "-0").
// Non-finite values read "NaN", "Infinity" and "-Infinity".
namespace eng {

// Fixed-point text with `decimals` digits after the point (0 to 3), optionally with ","
// between groups of three digits. The general form behind the named formats below.
std::string formatFixed(double v, int decimals, bool thousands);

// "n0": whole number with thousands separators: 1234567.5 -> "1,234,568".
std::string formatN0(double v);
std::string formatN0(std::int32_t v);
std::string formatN0(std::int64_t v);

// "F0": whole number without separators: 99.5 -> "100".
std::string formatF0(double v);

// "F1": one decimal, kept when zero: 1.0 -> "1.0".
std::string formatF1(double v);

// "{0:0}:{1:00}" of two numbers: the first rounded, the second rounded and padded to two
// digits (a negative one as "-01").
std::string formatMinutesSeconds(double minutes, double seconds);

// A countdown in seconds as "m:ss". t is rounded to whole seconds before it is split into
// floor(s / 60) and the remainder, so the seconds never read 60: 599.7 reads "10:00", 599.4
// "9:59".
std::string formatTimer(float t);

// A value already in millions, one decimal and "M": 1.25 -> "1.3M".
std::string formatMillionsM(double millions);

// Money: one million or more as millions with one decimal and "M", else "n0". The division
// is done in double, so 1050000 reads "1.1M"; a caller whose amount is a float quotient
// already (where 1.05f rounds to "1.0") passes that float to formatMillionsM instead.
std::string formatMoneyM(std::int64_t amount);

// Counts such as sold houses: millions with "M", else thousands with "K", each with one
// decimal, below a thousand "n0": 1500 -> "1.5K", 2500000 -> "2.5M", 999 -> "999".
// Divided in double like formatMoneyM; 999999 reads "1000.0K", as the rule gives.
std::string formatCountMK(std::int64_t count);

// A number in its shortest plain decimal form, never with an exponent: 4.99f -> "4.99",
// 5.0f -> "5". The float form is shortest for the float, so float prices read as typed.
std::string formatPlain(float v);
std::string formatPlain(double v);

// "True" / "False".
std::string formatBool(bool b);

}  // namespace eng
