/*
 * Checks how marked-up text is split into runs that carry their own text, colour, weight and size,
 * and what happens to tags the parser does not accept. It works on plain strings and a bare Text,
 * with no world or fixture.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"

using namespace eng;

namespace {

// Passed in as the surrounding colour, so a run outside any colour tag must come back with it.
const Color kBase{0.2f, 0.2f, 0.2f, 1};
const Color kRed = Color::rgb255(0xF4, 0x58, 0x4C, 0xFF);

TEST(RichText, ColourTagsSplitTheTextIntoRuns) {
    auto runs = parseRichText("All exterior renovation will be delayed for <color=#F4584CFF>1:05</color> seconds due to the rain.", kBase);
    ASSERT_EQ(runs.size(), 3u);
    // Spaces beside a tag stay in the run where they were written, so joining the runs gives back
    // the plain text.
    EXPECT_EQ(runs[0].text, "All exterior renovation will be delayed for ");
    EXPECT_EQ(runs[0].color, kBase);
    EXPECT_EQ(runs[1].text, "1:05");
    EXPECT_EQ(runs[1].color, kRed);
    EXPECT_EQ(runs[2].text, " seconds due to the rain.");
    EXPECT_EQ(runs[2].color, kBase);
}

TEST(RichText, NestingShortFormsBoldAndSize) {
    // The runs are a, b, c, d, e and f. Closing red returns to the enclosing green for e, not to
    // the base colour. The last argument, 40, is the size that <size=20> is compared with, giving
    // a scale of 20 / 40 = 0.5.
    auto runs = parseRichText("a<color=#00FF00>b<b>c</b><color=red>d</color>e</color><size=20>f</size>", kBase, false, 40);
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[1].color, Color::rgb255(0, 255, 0));
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_TRUE(runs[2].bold);
    EXPECT_EQ(runs[3].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[4].text, "e");
    EXPECT_EQ(runs[4].color, Color::rgb255(0, 255, 0));
    EXPECT_EQ(runs[5].text, "f");
    EXPECT_FLOAT_EQ(runs[5].sizeScale, 0.5f);
}

TEST(RichText, TagsNotUnderstoodStayAsWritten) {
    struct Case {
        const char* text;
        const char* plain;
    };
    // A tag that is accepted but never closed applies up to the end, whereas one lacking its ">"
    // is ordinary text.
    const Case cases[] = {
        {"3 < 4 and 5 > 2", "3 < 4 and 5 > 2"},
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>"},  // bad colour: neither tag applies
        {"</b>lonely close", "</b>lonely close"},
        {"<u>under</u>", "<u>under</u>"},
        {"open <color=#F4584C>to the end", "open to the end"},
        {"unfinished <color=#F4584C", "unfinished <color=#F4584C"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(plainText(c.text), c.plain) << c.text;
    auto runs = parseRichText("open <color=#F4584C>to the end", kBase);
    ASSERT_EQ(runs.size(), 2u);
    // Six hex digits give the same colour as rgb255 called without an alpha.
    EXPECT_EQ(runs[1].color, Color::rgb255(0xF4, 0x58, 0x4C));
}

TEST(RichText, LabelWithRichTextOffIsOneRunAsWritten) {
    Text t;
    t.text = "<b>x</b>";
    t.richText = false;
    auto runs = textRuns(t);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<b>x</b>");
    // Without tags the colour comes from the label itself.
    EXPECT_EQ(runs[0].color, t.color);
}

}  // namespace
