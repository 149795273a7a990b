/*
 * Feeds whole script texts to ParseWindowScript and checks its two outcomes: a list of numbered,
 * split commands on success, or false with a message naming the bad line. The first test takes
 * nearly the same script through both outcomes, and the second runs a table of single mistakes.
 */
#include <gtest/gtest.h>

#include "app/core/WindowScript.h"

namespace plexo::app {
namespace {

TEST(WindowScript, ReadsCommandsAndSkipsCommentsAndBlankLines) {
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseWindowScript("# a comment\n\nframes 30\nplay 1  # inline\nmove-pin 2 2 4\nscreenshot a b.png\n"
                                  "click ItemBase.OnClick Scissors\nwait-popup Win 10\n",
                                  &lines, &error) == false);
    // "screenshot a b.png" has two arguments: the first bad line is reported.
    EXPECT_NE(error.find("line 6"), std::string::npos) << error;
    // Good lines come before the bad one, so the vector is emptied to keep the count below
    // independent of what the failed call left in it.
    lines.clear();
    ASSERT_TRUE(ParseWindowScript("# a comment\n\nframes 30\nplay 1  # inline\nmove-pin 2 2 4\nscreenshot shot.png\n"
                                  "click ItemBase.OnClick Scissors\nwait-popup Win 10\nrelease\n",
                                  &lines, &error))
        << error;
    ASSERT_EQ(lines.size(), 7u);
    // Comments and blank lines still count for numbering: frames is the first command but stands
    // on the third line of the text.
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"play", "1"}));
    EXPECT_EQ(lines[4].words.size(), 3u);
    EXPECT_EQ(lines[6].words[0], "release");
}

TEST(WindowScript, MistakesNameTheLineAndWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"frames", "frames takes 1 argument"},
        {"frames ten", "\"ten\" is not a number"},
        {"press 10", "press takes 2 argument"},
        {"move-pin 1 2 x", "\"x\" is not a number"},
        {"wait-popup Win soon", "not a number of seconds"},
        {"release now", "release takes 0 argument"},
    };
    for (const auto& [text, want] : cases) {
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_FALSE(ParseWindowScript(std::string("frames 1\n") + text + "\n", &lines, &error)) << text;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_NE(error.find(want), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace plexo::app
