/*
 * Checks how layoutText breaks lines, aligns them, places coloured and bold runs and adds up
 * heights, against positions worked out by hand. fixed() supplies made-up metrics in place of a
 * font, so the expected numbers depend on character counts alone. The tests build runs, lay them
 * out in a TextBox and look at the placed runs; lineTexts() joins those back into lines by their
 * y.
 */
#include <gtest/gtest.h>

#include "platform/sdl/text_layout.hpp"

using namespace plat::sdl;

namespace {

// Every character 10 units wide (bold 12), lines 20 high: positions can be worked out by hand.
TextMetrics fixed() {
    TextMetrics m;
    // Counts bytes, so a character outside ASCII would measure as several. sizeScale changes the
    // height below but not this width.
    m.width = [](std::string_view s, const eng::TextRun& r) { return float(s.size()) * (r.bold ? 12.f : 10.f); };
    m.lineHeight = [](const eng::TextRun& r) { return 20.f * r.sizeScale; };
    return m;
}

eng::TextRun run(std::string text, eng::Color c = {}, bool bold = false) {
    eng::TextRun r;
    r.text = std::move(text);
    r.color = c;
    r.bold = bold;
    return r;
}

// A run whose y differs from the one before opens a new line, so the runs must come line by line.
// A line that holds no run leaves no entry here.
std::vector<std::string> lineTexts(const TextLayout& l) {
    std::vector<std::string> out;
    // No line in a top-aligned box starts at -1, so the first run opens an entry before out.back()
    // is used.
    float y = -1;
    for (const auto& p : l.runs) {
        if (p.y != y) out.emplace_back();
        y = p.y;
        out.back() += p.run.text;
    }
    return out;
}

TEST(TextLayout, BreaksLinesAtSpacesNewlinesAndKeepsLongWordsWhole) {
    struct Case {
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    };
    // At 10 units a character, "unbreakable" measures 110 and still stays whole in a width of 50.
    // "spaces   go" would need 110 of the 90, so it breaks, and the spaces at the break belong to
    // neither line.
    const Case cases[] = {
        {"one two three", 80, true, {"one two", "three"}},
        {"one two three", 70, true, {"one two", "three"}},   // "one two" is exactly 70
        {"one two three", 60, true, {"one", "two", "three"}},
        {"one two three", 60, false, {"one two three"}},
        {"a\nb c", 500, true, {"a", "b c"}},
        {"unbreakable word", 50, true, {"unbreakable", "word"}},
        {"trailing   spaces   go", 90, true, {"trailing", "spaces", "go"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextBox box{c.width, 200, HAlign::Left, VAlign::Top, c.wrap};
        TextLayout l = layoutText({run(c.text)}, run(""), box, fixed());
        EXPECT_EQ(lineTexts(l), c.lines);
        EXPECT_EQ(l.lines, int(c.lines.size()));
        EXPECT_FLOAT_EQ(l.height, 20.f * c.lines.size());
    }
}

TEST(TextLayout, AlignsLinesAndTheBlock) {
    struct Case {
        HAlign h;
        VAlign v;
        float firstX, firstY;
    };
    // Box 200 x 100; text "ab cd" (50) then "efgh" (40) at width 60; block height 40.
    const Case cases[] = {
        {HAlign::Left, VAlign::Top, 0, 0},
        {HAlign::Center, VAlign::Middle, 75, 30},
        {HAlign::Right, VAlign::Bottom, 150, 60},
    };
    for (const auto& c : cases) {
        TextBox box{200, 100, c.h, c.v, true};
        TextLayout l = layoutText({run("ab cd efgh")}, run(""), box, fixed());
        box.width = 60;
        l = layoutText({run("ab cd efgh")}, run(""), TextBox{60, 100, c.h, c.v, true}, fixed());
        ASSERT_EQ(l.lines, 2);
        // Lines align inside the 60-wide box.
        float expectX = c.h == HAlign::Left ? 0 : c.h == HAlign::Center ? 5 : 10;
        // "ab cd" is 50 wide and leaves 10 spare in the box: 0, 5 or 10 goes to its left.
        EXPECT_FLOAT_EQ(l.runs[0].x, expectX);
        // Two lines of 20 leave 60 of the 100 spare: none above the block at the top, 30 in the
        // middle, 60 at the bottom.
        EXPECT_FLOAT_EQ(l.runs[0].y, c.firstY);
    }
}

TEST(TextLayout, ColourRunsKeepTheirPlaceAcrossWrapping) {
    const eng::Color red{1, 0, 0, 1}, black{0, 0, 0, 1};
    // "wait <red>2:05</red> s" with a bold word: a word split over runs is still one word.
    std::vector<eng::TextRun> runs = {run("wait ", black), run("2:05", red), run(" s", black), run("ok", black, true), run("ay", black)};
    // "wait 2:05" is nine characters and fills the 90 exactly, so the break falls before " s".
    // That run loses its space and starts at 0; "ok" follows at 10 and, being bold, takes 24,
    // which puts "ay" at 34.
    TextLayout l = layoutText(runs, run(""), TextBox{90, 100, HAlign::Left, VAlign::Top, true}, fixed());
    ASSERT_EQ(l.lines, 2);
    std::vector<std::tuple<std::string, float, float>> placed;
    for (const auto& p : l.runs) placed.emplace_back(p.run.text, p.x, p.y);
    // Line 1: "wait 2:05" (90 wide); line 2: "s okay" with "ok" bold.
    EXPECT_EQ(placed, (std::vector<std::tuple<std::string, float, float>>{
                          {"wait ", 0, 0}, {"2:05", 50, 0}, {"s", 0, 20}, {"ok", 10, 20}, {"ay", 34, 20}}));
    EXPECT_EQ(l.runs[1].run.color, red);
    EXPECT_TRUE(l.runs[3].run.bold);
}

TEST(TextLayout, EmptyLinesAndSizedRunsSetTheLineHeight) {
    eng::TextRun big = run("B");
    big.sizeScale = 2;
    // The first newline ends "a" and the second ends an empty line, which still takes 20. "B" then
    // stands on the third line at y 40 and, at twice the size, adds 40.
    TextLayout l = layoutText({run("a\n\n"), big}, run(""), TextBox{500, 100, HAlign::Left, VAlign::Top, true}, fixed());
    EXPECT_EQ(l.lines, 3);
    EXPECT_FLOAT_EQ(l.height, 20 + 20 + 40);
    EXPECT_FLOAT_EQ(l.runs.back().y, 40);
}

}  // namespace
