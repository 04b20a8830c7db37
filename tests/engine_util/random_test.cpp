/*
 * Checks the random source: seeded draws, scripted values that are served before them, and the
 * static calls that use a current instance. Several tests run a second generator with the same
 * seed in step, which shows whether a scripted value used up a seeded draw. Errors are found
 * through the log, counted from a mark taken just before the draw.
 */
#include "engine/random.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.hpp"

namespace {

// The error lines logged since `from` that mention `text`.
int errorsMentioning(size_t from, const std::string& text) {
    int n = 0;
    for (auto& l : eng::Log::lines(from))
        if (l.level == eng::LogLevel::Error && l.text.find(text) != std::string::npos) ++n;
    return n;
}

TEST(Random, ScriptedDrawsComeFirstInOrderThenSeededResume) {
    eng::Random scripted(7);
    eng::Random plain(7);
    scripted.script({3, 0.5, 180});
    // A second script is added behind the first instead of replacing it: 3 + 1 = 4 pending.
    scripted.script({1});
    EXPECT_EQ(scripted.pendingScripted(), 4u);
    EXPECT_EQ(scripted.range(0, 5), 3);
    EXPECT_FLOAT_EQ(scripted.range(0.0f, 1.0f), 0.5f);
    // 180 is the largest value that fits, as the upper bound 181 is excluded.
    EXPECT_EQ(scripted.range(30, 181), 180);
    EXPECT_EQ(scripted.range(0, 2), 1);
    EXPECT_EQ(scripted.pendingScripted(), 0u);
    // Scripted draws do not advance the generator: the seeded sequence picks up unchanged.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(scripted.range(0, 1000), plain.range(0, 1000));
}

TEST(Random, BadScriptedValueIsLoggedAndFallsBackToASeededDraw) {
    struct Bad {
        double value;
        bool intDraw;
        std::string mention;
    };
    const std::vector<Bad> cases = {
        {5, true, "scripted draw 5 is outside the integer range [0, 5)"},   // upper bound excluded
        {-1, true, "scripted draw -1 is outside the integer range [0, 5)"},
        {2.5, true, "scripted draw 2.5 is not a whole number for the integer range [0, 5)"},
        {1.5, false, "scripted draw 1.5 is outside the float range [0, 1]"},
        {-0.25, false, "scripted draw -0.25 is outside the float range [0, 1]"},
    };
    for (const auto& c : cases) {
        eng::Random r(11);
        // Same seed and no script: the fallback must equal the first draw of the normal sequence.
        eng::Random reference(11);
        r.script({c.value});
        const size_t from = eng::Log::count();
        if (c.intDraw) {
            EXPECT_EQ(r.range(0, 5), reference.range(0, 5)) << c.value;
        } else {
            EXPECT_EQ(r.range(0.0f, 1.0f), reference.range(0.0f, 1.0f)) << c.value;
        }
        EXPECT_EQ(errorsMentioning(from, c.mention), 1) << c.mention;
        // The bad value is used up, so it cannot spoil the next draw as well.
        EXPECT_EQ(r.pendingScripted(), 0u);
    }
}

TEST(Random, EmptyIntegerRangeAnswersLo) {
    eng::Random r;
    EXPECT_EQ(r.range(4, 4), 4);
    // Reversed integer bounds count as empty and answer lo, whereas the float overload draws
    // between them.
    EXPECT_EQ(r.range(4, 1), 4);
    // A scripted value still takes its turn there: lo fits, anything else is an error.
    r.script({0, 7});
    EXPECT_EQ(r.range(0, 0), 0);
    const size_t from = eng::Log::count();
    // The pending 7 is taken and logged, and the answer is still lo.
    EXPECT_EQ(r.range(3, 3), 3);
    EXPECT_EQ(errorsMentioning(from, "scripted draw 7 is outside the integer range [3, 3)"), 1);
}

TEST(Random, SameSeedSameSequence) {
    eng::Random a(42), b(42), c(43);
    std::vector<int> sa, sb, sc;
    for (int i = 0; i < 50; ++i) {
        sa.push_back(a.range(0, 1'000'000));
        sb.push_back(b.range(0, 1'000'000));
        sc.push_back(c.range(0, 1'000'000));
    }
    EXPECT_EQ(sa, sb);
    // With 50 draws from a million values, two seeds agreeing by chance is out of the question.
    EXPECT_NE(sa, sc);
    // Seeding again restarts the sequence, although 50 draws were already made.
    a.seed(42);
    EXPECT_EQ(a.range(0, 1'000'000), sa[0]);
}

TEST(Random, IntegerUpperBoundIsExcludedAndEveryValueReached) {
    eng::Random r(1);
    std::set<int> seen;
    // Five values are possible, so 2000 draws make missing one practically impossible, and the
    // fixed seed makes the result repeatable.
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // The widest span does not overflow.
    for (int i = 0; i < 100; ++i) {
        // The span is 2^32 - 1, more than a signed 32-bit int can hold, so hi - lo must be
        // computed in a wider type.
        const int v = r.range(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }
}

TEST(Random, FloatBoundsAreBothIncluded) {
    eng::Random r(3);
    // Scripted draws on both bounds are accepted as they are.
    r.script({96.3f, 98.7f});
    EXPECT_EQ(r.range(96.3f, 98.7f), 96.3f);
    EXPECT_EQ(r.range(96.3f, 98.7f), 98.7f);
    // Start at the opposite ends, so the first draw already replaces them. The draws are scaled to
    // 0..1 below, where 5 becomes 0 and 11 becomes 1.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.range(5.0f, 11.0f);
        ASSERT_GE(v, 5.0f);
        ASSERT_LE(v, 11.0f);
        lo = std::min(lo, (v - 5.0f) / 6.0f);
        hi = std::max(hi, (v - 5.0f) / 6.0f);
    }
    // About 20 of the 20000 draws should fall in the lowest thousandth, and as many in the
    // highest.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    // A range of one point, and bounds given the other way round.
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    const float back = r.range(1.0f, 0.0f);
    EXPECT_GE(back, 0.0f);
    EXPECT_LE(back, 1.0f);
}

TEST(Random, StaticForwardsUseTheCurrentInstance) {
    eng::Random mine(5);
    mine.script({2, 0.25});
    eng::Random::setCurrent(&mine);
    EXPECT_EQ(eng::Random::Range(0, 3), 2);
    EXPECT_FLOAT_EQ(eng::Random::Range(0.0f, 1.0f), 0.25f);
    // Detaches `mine`, so the static calls return to the process-wide instance.
    eng::Random::setCurrent(nullptr);
    // Back on the process-wide instance: the script of `mine` is no longer consulted.
    mine.script({1});
    const int v = eng::Random::Range(10, 20);
    EXPECT_GE(v, 10);
    EXPECT_LT(v, 20);
    // The value is still waiting, so the static draw did not touch this instance.
    EXPECT_EQ(mine.pendingScripted(), 1u);
}

}  // namespace
