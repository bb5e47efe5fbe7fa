/*
 * Lays out text with the regular and bold DejaVu Sans fonts and checks where the glyphs land.
 * Layout gives positioned quads, Lines gives the same text as broken and cut into lines, and
 * Measure gives a width. The y axis points up, so a further line of text has a smaller y. The
 * checks use tolerances, because a glyph's quad is not exactly as large as its ink.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Font.h"

using bs::render::FontAtlas;
using bs::render::TextStyle;

class FontAtlasTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test lays out text with
    // fonts that did not load.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(font.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
            << error;
    }
    static float Top(const std::vector<bs::render::GlyphQuad>& q) {
        float y = -1e9f;
        for (auto& g : q) y = std::max(y, g.max.y);
        return y;
    }
    // An empty layout gives 1e9, which fails a check that expects the text to lie low in its box.
    static float Bottom(const std::vector<bs::render::GlyphQuad>& q) {
        float y = 1e9f;
        for (auto& g : q) y = std::min(y, g.min.y);
        return y;
    }
    FontAtlas font;
};

TEST_F(FontAtlasTest, LongTextWrapsAtWordsInsideTheBox) {
    bs::Rect box{{0, 0}, {200, 300}};
    TextStyle style;
    auto one = font.Layout("No one", style, box);
    auto many = font.Layout("No one survived. Restarting match...", style, box);
    for (const auto& g : many) {
        EXPECT_GE(g.min.x, -2.0f);
        EXPECT_LE(g.max.x, 202.0f);
    }
    // The short text marks where a single line ends.
    EXPECT_LT(Bottom(many), Bottom(one) - 20.0f) << "a second line of 24-unit text lies lower";
    style.wrap = false;
    auto unwrapped = font.Layout("No one survived. Restarting match...", style, box);
    // Letters may reach 8 units deeper or less deep, but that is well short of the 20 units that
    // tell a second line.
    EXPECT_NEAR(Bottom(unwrapped), Bottom(one), 8.0f);
}

TEST_F(FontAtlasTest, AlignmentPlacesTheTextInTheBox) {
    bs::Rect box{{0, 0}, {400, 200}};
    TextStyle style;
    style.alignment = bs::TextAnchor::LowerRight;
    auto q = font.Layout("10", style, box);
    // front() and back() below are undefined on an empty vector, hence the ASSERT.
    ASSERT_FALSE(q.empty());
    EXPECT_GT(q.back().max.x, 380.0f);
    EXPECT_LT(Bottom(q), 40.0f);
    style.alignment = bs::TextAnchor::MiddleCenter;
    q = font.Layout("10", style, box);
    // The box is 200 high, so its middle is at 100. Digits need not sit exactly midway in their
    // line, which the tolerance allows for.
    EXPECT_NEAR((Top(q) + Bottom(q)) * 0.5f, 100.0f, 10.0f);
    EXPECT_NEAR((q.front().min.x + q.back().max.x) * 0.5f, 200.0f, 4.0f);
}

TEST_F(FontAtlasTest, SizesScaleTheGlyphsAndUnknownTextStillLaysOut) {
    TextStyle small, big;
    small.size = 24;
    big.size = 34;
    // 34/24 is about 1.417, and a tolerance of 0.001 leaves no room for widths rounded to whole
    // units.
    EXPECT_NEAR(font.Measure("99", 34, false) / font.Measure("99", 24, false), 34.0f / 24.0f, 1e-3);
    EXPECT_GT(font.Measure("99", 24, true), font.Measure("99", 24, false)) << "bold is wider";
    // Broken bytes and characters the font lacks never break a layout.
    auto q = font.Layout("a\xFF\xF0\x9F\x98\x80z", small, bs::Rect{{0, 0}, {300, 50}});
    // The 2 stands for a and z alone; the test leaves open what is drawn for the bytes between
    // them.
    EXPECT_GE(q.size(), 2u);
}

TEST_F(FontAtlasTest, TextThatDoesNotFitItsBoxIsCutWithAnEllipsis) {
    const std::string nickname(62, 'W');
    struct Case {
        const char* name;
        std::string text;
        bool wrap;
        bs::Rect box;
        std::vector<std::u32string> lines;  // empty: only checked to fit
    };
    const Case cases[] = {
        {"fits", "Deaths: 0", false, {{0, 0}, {300, 30}}, {U"Deaths: 0"}},
        {"one line, too wide", nickname, false, {{0, 0}, {300, 30}}, {}},
        {"wrapped past the box's height", nickname, true, {{0, 0}, {300, 30}}, {}},
        {"two lines fit, the third goes", "one two three four five six", true, {{0, 0}, {100, 58}}, {}},
        {"each line of a list on its own",
         "[HOST] Ann\n" + nickname + "\nBob",
         false,
         {{0, 0}, {300, 100}},
         {}},
    };
    TextStyle style;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style.wrap = c.wrap;
        const auto lines = font.Lines(c.text, style, c.box);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        // LineHeight is given for kBaseSize and is scaled to the style's size here. With a scaled
        // height h, n lines pass if (n - 0.25) * h is at most the box height: in a box 30 high,
        // two lines would pass only with h up to about 17.
        EXPECT_LE(lines.size() * font.LineHeight() * style.size / FontAtlas::kBaseSize,
                  c.box.size.y + font.LineHeight() * style.size / FontAtlas::kBaseSize * 0.25f)
            << "no line below the box";
        // Glyph quads carry a few units of the distance field's padding around the ink.
        for (const auto& q : font.Layout(c.text, style, c.box)) {
            EXPECT_GE(q.min.x, c.box.min.x - 5.0f);
            EXPECT_LE(q.max.x, c.box.Max().x + 5.0f);
        }
    }
    style.wrap = false;
    auto lines = font.Lines(nickname, style, {{0, 0}, {300, 30}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].back(), U'\u2026');
    // The ellipsis counts as one character, so at least five letters of the name must remain.
    EXPECT_GT(lines[0].size(), 5u) << "as much of the name as fits";
    // Line breaks in the text split it even with wrap off, and each line is then cut to the width
    // by itself.
    lines = font.Lines("[HOST] Ann\n" + nickname + "\nBob", style, {{0, 0}, {300, 100}});
    ASSERT_EQ(lines.size(), 3u) << "a long name does not push the others out";
    EXPECT_EQ(lines[0], U"[HOST] Ann");
    EXPECT_EQ(lines[1].back(), U'\u2026');
    EXPECT_EQ(lines[2], U"Bob");
    style.wrap = true;
    lines = font.Lines("one two three four five six", style, {{0, 0}, {100, 58}});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].back(), U'\u2026') << "the last line kept says that more follows";
    // A field scrolls its text instead: nothing is cut.
    style.wrap = false;
    style.ellipsis = false;
    EXPECT_EQ(font.Lines(nickname, style, {{0, 0}, {300, 30}}),
              (std::vector<std::u32string>{std::u32string(62, U'W')}));
}
