#include <gtest/gtest.h>

#include <cstdlib>

#include "app/audio/Celebration.h"
#include "app/audio/Synth.h"

namespace plexo::app {
namespace {

TEST(Synth, EveryClipIsShortAudibleAndStartsAndEndsQuietly) {
    for (const char* name : {"PickPin", "CollectVora", "Win", "Lose", "Coin", "Cut", "Unlock", "Shuffle", "Freeze",
                             "RefusedDrop", "Button", "SomethingNew", CelebrationSounds::kFanfare, CelebrationSounds::kCoin}) {
        std::vector<int16_t> pcm = SynthesiseClip(name);
        ASSERT_GT(pcm.size(), size_t(kSynthRate / 50)) << name;
        EXPECT_LT(pcm.size(), size_t(kSynthRate * 2)) << name;
        int peak = 0;
        for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 3000) << name;
        EXPECT_LT(std::abs(int(pcm.front())), 1000) << name;
        EXPECT_LT(std::abs(int(pcm.back())), 1000) << name;
    }
}

TEST(Synth, SameNameSameSoundDifferentNamesDiffer) {
    EXPECT_EQ(SynthesiseClip("Ping"), SynthesiseClip("Ping"));
    EXPECT_NE(SynthesiseClip("PickPin"), SynthesiseClip("CollectVora"));
    EXPECT_NE(SynthesiseClip("RefusedDrop"), SynthesiseClip("PickPin"));
    EXPECT_NE(SynthesiseClip("Alpha"), SynthesiseClip("Beta"));
}

TEST(CelebrationSounds, AFanfareAsTheWinPopupOpensThenOneClinkPerFrameWhereCoinsLand) {
    using Clips = std::vector<std::string>;
    CelebrationSounds c;
    EXPECT_EQ(c.Step(false, 4, true), Clips{}) << "a counter set before the popup shows is no coin";
    // Opening sets the counter once: the fanfare, no clink.
    EXPECT_EQ(c.Step(true, 5, true), Clips{CelebrationSounds::kFanfare});
    EXPECT_EQ(c.Step(true, 5, true), Clips{});
    EXPECT_EQ(c.Step(true, 6, true), Clips{CelebrationSounds::kCoin});
    EXPECT_EQ(c.Step(true, 8, true), Clips{CelebrationSounds::kCoin}) << "two coins in one frame: one clink";
    // The player's sound switch off: silence, and nothing saved up for later.
    EXPECT_EQ(c.Step(true, 9, false), Clips{});
    EXPECT_EQ(c.Step(true, 9, true), Clips{});
    EXPECT_EQ(c.Step(false, 9, true), Clips{});
    // The next win celebrates again; with the sound off it stays quiet.
    EXPECT_EQ(c.Step(true, 10, true), Clips{CelebrationSounds::kFanfare});
    EXPECT_EQ(c.Step(false, 10, true), Clips{});
    EXPECT_EQ(c.Step(true, 11, false), Clips{});
    // The celebration's clips are its own, not the game's win or coin effects.
    EXPECT_NE(SynthesiseClip(CelebrationSounds::kFanfare), SynthesiseClip("Win"));
    EXPECT_NE(SynthesiseClip(CelebrationSounds::kCoin), SynthesiseClip("Coin"));
}

}  // namespace
}  // namespace plexo::app
