/*
 * Pins the exact text of the number, timer and money formatters. Each test lists pairs of a
 * returned and an expected string and hands them to one shared helper, which compares them in
 * order. The cases sit on rounding ties, on values that gain a digit or a unit by rounding, and on
 * the limits of the number types.
 */
#include "engine/format.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string got;
    std::string want;
};

void expectAll(const std::vector<Case>& cases) {
    // EXPECT rather than ASSERT, so one wrong text does not hide the ones after it. The reported
    // index counts from 0 in the test's own list.
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// The rounding must not add 0.5 and cut: 0.49999999999999994 + 0.5 is already 1.0 in double
// arithmetic and would give "1". 2^63 and 1e20 do not fit a 64-bit signed integer, so the digits
// cannot come through one. Grouping follows rounding, as 999.5 gains both a digit and a comma.
TEST(Format, WholeNumbersRoundHalvesAwayFromZeroOnTheExactValue) {
    expectAll({
        {eng::formatN0(2.5), "3"},
        {eng::formatN0(-2.5), "-3"},
        {eng::formatN0(0.5), "1"},
        {eng::formatN0(-0.5), "-1"},
        {eng::formatN0(1.5), "2"},
        {eng::formatN0(0.49999999999999994), "0"},  // just below a half
        {eng::formatN0(1234567.5), "1,234,568"},
        {eng::formatN0(999.5), "1,000"},
        {eng::formatN0(-999.5), "-1,000"},
        {eng::formatN0(4503599627370495.5), "4,503,599,627,370,496"},  // 2^52 - 0.5
        {eng::formatN0(9007199254740993.0), "9,007,199,254,740,992"},  // nearest double
        {eng::formatN0(9223372036854775808.0), "9,223,372,036,854,775,808"},
        {eng::formatN0(1e20), "100,000,000,000,000,000,000"},
        {eng::formatN0(1e-300), "0"},
        {eng::formatF0(99.5), "100"},
        {eng::formatF0(1234.4), "1234"},
        {eng::formatF0(-0.5), "-1"},
        {eng::formatF0(1e17), "100000000000000000"},
    });
}

// The sign depends on the rounded result, not on the input: -0.4 rounds to zero and loses it,
// while -0.5 rounds to -1 and keeps it.
TEST(Format, ZeroNeverCarriesAMinusSign) {
    expectAll({
        {eng::formatN0(-0.0), "0"},
        {eng::formatN0(-0.4), "0"},
        {eng::formatF0(-0.0), "0"},
        {eng::formatF1(-0.04), "0.0"},
        {eng::formatF1(-0.0), "0.0"},
        {eng::formatPlain(-0.0f), "0"},
        {eng::formatMinutesSeconds(-0.2, -0.3), "0:00"},
    });
}

// Scaling by ten before rounding would break these: 0.15 * 10 gives exactly 1.5 as a double and
// would round up to "0.2", though 0.15 itself is stored below the tie. A float is judged by its
// own stored value, hence the two answers for 1.05.
TEST(Format, OneDecimalDecidesTiesOnTheBinaryValue) {
    expectAll({
        {eng::formatF1(1.0), "1.0"},
        {eng::formatF1(0.25), "0.3"},    // exact tie
        {eng::formatF1(-0.25), "-0.3"},
        {eng::formatF1(0.05), "0.1"},    // 0.05000000000000000277
        {eng::formatF1(-0.05), "-0.1"},
        {eng::formatF1(0.15), "0.1"},    // 0.14999999999999999445
        {eng::formatF1(0.35), "0.3"},    // 0.34999999999999997780
        {eng::formatF1(1.05), "1.1"},    // double 1.05 lies above
        {eng::formatF1(1.05f), "1.0"},   // float 1.05 lies below
        {eng::formatF1(999.95), "1000.0"},
        {eng::formatF1(1e17), "100000000000000000.0"},
        {eng::formatFixed(1234.5678, 2, true), "1,234.57"},
        {eng::formatFixed(0.0005, 3, false), "0.001"},  // 0.000500000000000000010
    });
}

TEST(Format, NonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    expectAll({
        {eng::formatN0(std::nan("")), "NaN"},
        {eng::formatN0(inf), "Infinity"},
        {eng::formatF1(-inf), "-Infinity"},
        {eng::formatPlain(std::numeric_limits<float>::infinity()), "Infinity"},
    });
}

// The sign must not count as a digit, or -100 would become "-,100". The smallest 64-bit value has
// no positive counterpart in its type, so its digits cannot be had by negating it.
TEST(Format, IntegersGroupThousands) {
    expectAll({
        {eng::formatN0(0), "0"},
        {eng::formatN0(999), "999"},
        {eng::formatN0(1000), "1,000"},
        {eng::formatN0(-1000), "-1,000"},
        {eng::formatN0(-100), "-100"},
        {eng::formatN0(std::numeric_limits<std::int32_t>::min()), "-2,147,483,648"},
        {eng::formatN0(std::numeric_limits<std::int32_t>::max()), "2,147,483,647"},
        {eng::formatN0(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808"},
    });
}

// Splitting first would show 59.7 as "0:60"; rounded first it is 60 s, thus "1:00".
// formatMinutesSeconds instead rounds its two arguments separately and carries nothing over, so 3
// and 100 stay "3:100".
TEST(Format, TimerRoundsToWholeSecondsBeforeTheSplit) {
    expectAll({
        {eng::formatTimer(125.0f), "2:05"},
        {eng::formatTimer(59.7f), "1:00"},
        {eng::formatTimer(119.5f), "2:00"},
        {eng::formatTimer(599.7f), "10:00"},
        {eng::formatTimer(599.4f), "9:59"},
        {eng::formatTimer(59.4f), "0:59"},
        {eng::formatTimer(0.0f), "0:00"},
        {eng::formatTimer(0.4f), "0:00"},
        {eng::formatTimer(9.5f), "0:10"},
        {eng::formatTimer(60.0f), "1:00"},
        {eng::formatTimer(3600.0f), "60:00"},
        {eng::formatTimer(-0.3f), "0:00"},
        {eng::formatTimer(-5.0f), "-1:-05"},  // the pad is for digits, not the sign
        {eng::formatMinutesSeconds(2, 5), "2:05"},
        {eng::formatMinutesSeconds(0, -1), "0:-01"},
        {eng::formatMinutesSeconds(3, 100), "3:100"},
        {eng::formatMinutesSeconds(1.5, 0), "2:00"},
    });
}

// The unit is chosen before rounding: 999,999 is below a million, so it becomes 999.999 thousands
// and prints "1000.0K". The 1,050,000 case needs a division in double, since 1.05 as a float lies
// below the tie and would print "1.0M". Negative amounts get no unit, only grouping.
TEST(Format, MillionsAndThousandsBoundaries) {
    expectAll({
        {eng::formatMillionsM(1.25), "1.3M"},
        {eng::formatMillionsM(1.25f), "1.3M"},
        {eng::formatMoneyM(999'999), "999,999"},
        {eng::formatMoneyM(1'000'000), "1.0M"},
        {eng::formatMoneyM(1'050'000), "1.1M"},
        {eng::formatMoneyM(1'250'000), "1.3M"},
        {eng::formatMoneyM(1'500'000), "1.5M"},
        {eng::formatMoneyM(2'147'483'647), "2147.5M"},
        {eng::formatMoneyM(-2'000'000), "-2,000,000"},
        {eng::formatCountMK(0), "0"},
        {eng::formatCountMK(999), "999"},
        {eng::formatCountMK(1000), "1.0K"},
        {eng::formatCountMK(1050), "1.1K"},
        {eng::formatCountMK(1500), "1.5K"},
        {eng::formatCountMK(999'999), "1000.0K"},
        {eng::formatCountMK(1'000'000), "1.0M"},
        {eng::formatCountMK(1'250'000), "1.3M"},
        {eng::formatCountMK(2'500'000), "2.5M"},
        {eng::formatCountMK(-1500), "-1,500"},
    });
}

TEST(Format, PlainAndBoolTexts) {
    expectAll({
        {eng::formatPlain(499 / 100.0f), "4.99"},
        {eng::formatPlain(500 / 100.0f), "5"},
        {eng::formatPlain(0.1f), "0.1"},
        {eng::formatPlain(0.1), "0.1"},
        {eng::formatPlain(1e7f), "10000000"},
        {eng::formatPlain(-2.5), "-2.5"},
        {eng::formatPlain(1e21), "1000000000000000000000"},
        {eng::formatBool(true), "True"},
        {eng::formatBool(false), "False"},
    });
}

}  // namespace
