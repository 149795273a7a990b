/*
 * Runs ParseOptions on argument lists and checks the defaults, the parsed values and the error
 * messages. A good list yields an options object; a bad one yields an empty result and a message
 * that names the mistake.
 */
#include <gtest/gtest.h>

#include "app/core/Options.h"

namespace plexo::app {
namespace {

TEST(Options, DefaultsArePortraitWindowed) {
    std::string error;
    auto o = ParseOptions({}, &error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 540);
    EXPECT_EQ(o->height, 960);
    EXPECT_FALSE(o->fullscreen);
    EXPECT_TRUE(o->vsync);
    // 4x multisampling unless asked otherwise (a software renderer then turns it off).
    EXPECT_EQ(o->msaa, 4);
    EXPECT_FALSE(o->msaaGiven);
    // Asking for the default value still counts as asking: the number stays 4 and only msaaGiven
    // tells the two apart.
    auto m = ParseOptions({"--msaa", "4"}, &error);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->msaaGiven);
}

TEST(Options, ReadsEveryValue) {
    std::string error;
    auto o = ParseOptions({"--fullscreen", "--data-dir", "/tmp/d", "--remote-config", "rc.json", "--script", "s.plexo",
                           "--screenshot", "out.png", "--frames", "30", "--size", "720x1280", "--mute", "--no-vsync", "--from-loading"},
                          &error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->fullscreen);
    EXPECT_EQ(o->dataDir, "/tmp/d");
    EXPECT_EQ(o->remoteConfig, "rc.json");
    EXPECT_EQ(o->script, "s.plexo");
    EXPECT_EQ(o->screenshot, "out.png");
    EXPECT_EQ(o->frames, 30);
    EXPECT_EQ(o->width, 720);
    EXPECT_EQ(o->height, 1280);
    EXPECT_TRUE(o->mute);
    EXPECT_FALSE(o->vsync);
    EXPECT_TRUE(o->fromLoading);
    EXPECT_FALSE(ParseOptions({"--script", "s.plexo"}, &error)->fromLoading);  // at home, as plexo-sim starts
    // The later of two opposing flags wins.
    auto w = ParseOptions({"--fullscreen", "--windowed"}, &error);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->fullscreen);
}

TEST(Options, MistakesSayWhatWasWrong) {
    // A value can be well formed and still be refused: 10x10 has the right shape but gets the same
    // message as 100. An empty string counts as no value at all.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-3"}, "whole number"},
        {{"--size", "100"}, "WIDTHxHEIGHT"},
        {{"--size", "10x10"}, "WIDTHxHEIGHT"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--data-dir", ""}, "needs a value"},
    };
    for (const auto& [args, want] : cases) {
        // A fresh string for each case keeps one case's message from satisfying the next. The
        // check looks for a fragment, so the rest of the wording may change.
        std::string error;
        EXPECT_FALSE(ParseOptions(args, &error)) << args[0];
        EXPECT_NE(error.find(want), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace plexo::app
