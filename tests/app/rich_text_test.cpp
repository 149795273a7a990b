/*
 * Feeds marked-up strings to ParseRichText and compares the runs it returns by text, colour and
 * boldness, then steps NextCodepoint through valid and broken UTF-8. Malformed input has a defined
 * result in both: unknown markup stays as text, and bad bytes become U+FFFD.
 */
#include <gtest/gtest.h>

#include "app/render/RichText.h"

namespace plexo::app {
namespace {

struct RichCase {
    const char* text;
    std::vector<std::pair<std::string, uint32_t>> runs;  // text, 0xRRGGBB of its colour
};

// Adding 0.5 rounds to the nearest byte, so a channel that went from byte to float comes back
// unchanged; 0.5 gives 128. Alpha is left out.
uint32_t Hex(Rgba c) {
    auto b = [](float v) { return uint32_t(v * 255.0f + 0.5f); };
    return b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}

TEST(RichText, SplitsRunsByColourTags) {
    // Colours nest like a stack: in the third row </color> after b returns to red, so c is a run
    // of its own. Tags that change neither colour nor boldness do not split: the last row comes
    // back as one run.
    const RichCase cases[] = {
        {"plain", {{"plain", 0xFFFFFF}}},
        {"Level <color=#FF7A2F>12</color>", {{"Level ", 0xFFFFFF}, {"12", 0xFF7A2F}}},
        {"<color=red>a<color=#00FF00>b</color>c</color>d", {{"a", 0xFF0000}, {"b", 0x00FF00}, {"c", 0xFF0000}, {"d", 0xFFFFFF}}},
        {"<color=\"#0000FF\">q</color>", {{"q", 0x0000FF}}},
        {"<color=#12345678>x</color>", {{"x", 0x123456}}},
        // Not tags: kept as written.
        {"a < b > c", {{"a < b > c", 0xFFFFFF}}},
        {"<color=nonsense>x", {{"<color=nonsense>x", 0xFFFFFF}}},
        {"1 <2", {{"1 <2", 0xFFFFFF}}},
        // Unbalanced closing tags do not pop the base colour.
        {"</color></color>x", {{"x", 0xFFFFFF}}},
        {"<size=40>big</size> <i>it</i>", {{"big it", 0xFFFFFF}}},
    };
    for (const auto& c : cases) {
        std::vector<TextRun> runs = ParseRichText(c.text, {1, 1, 1, 1}, false);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].first) << c.text;
            EXPECT_EQ(Hex(runs[i].color), c.runs[i].second) << c.text;
        }
    }
}

TEST(RichText, BoldNestsAndBaseAlphaCarriesIntoTags) {
    std::vector<TextRun> runs = ParseRichText("a<b>b<color=#FF0000>c</color></b>d", {1, 1, 1, 0.5f}, false);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_TRUE(runs[2].bold);
    // #FF0000 names no alpha, so the 0.5 can only come from the base colour.
    EXPECT_FLOAT_EQ(runs[2].color.a, 0.5f);
    EXPECT_FALSE(runs[3].bold);
}

TEST(RichText, Utf8DecodesAndSurvivesBadBytes) {
    // Sequences of one, two, three and four bytes, then 0xFF, which never occurs in UTF-8.
    std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
    std::vector<uint32_t> cps;
    for (size_t p = 0; p < s.size();) cps.push_back(NextCodepoint(s, &p));
    EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD}));
    std::string cut = "\xE2\x82";
    size_t p = 0;
    EXPECT_EQ(NextCodepoint(cut, &p), 0xFFFDu);
    // Only the first byte of the cut sequence is consumed, so decoding resumes at the very next
    // byte.
    EXPECT_EQ(p, 1u);
}

}  // namespace
}  // namespace plexo::app
