#include <gtest/gtest.h>

#include <cstdlib>

#include "app/audio/Synth.h"

namespace plexo::app {
namespace {

TEST(Synth, EveryClipIsShortAudibleAndStartsAndEndsQuietly) {
    for (const char* name : {"PickPin", "CollectVora", "Win", "Lose", "Coin", "Cut", "Unlock", "Shuffle", "Freeze",
                             "RefusedDrop", "Button", "SomethingNew"}) {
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

}  // namespace
}  // namespace plexo::app
