// The libmpv preview player without a picture: a real clip prepares and plays,
// anything else reports an error, and a source that is not a local file is
// refused before libmpv sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/sdk/MpvVideoPlayer.h"
#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

struct Outcome {
    int prepared = 0;
    std::vector<std::string> errors;
};

// Ticks the player in real time until it answered (at most 10 s).
bool Answer(MpvVideoPlayer& p, Outcome& o) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (o.prepared == 0 && o.errors.empty()) {
        if (std::chrono::steady_clock::now() > end) return false;
        p.Tick(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Listen(MpvVideoPlayer& p, Outcome& o) {
    p.prepareCompleted.Subscribe([&o] { ++o.prepared; });
    p.errorReceived.Subscribe([&o](std::string m) { o.errors.push_back(m); });
}

TEST(MpvVideoPlayer, ARealClipPreparesOnItsFirstFrameAndPlaysLooping) {
    MpvVideoPlayer p;
    ASSERT_NE(p.handle(), nullptr);
    Outcome o;
    Listen(p, o);
    p.waitForFirstFrame = true;
    p.url = PLEXO_TEST_CLIP;
    p.Prepare();
    ASSERT_TRUE(Answer(p, o));
    ASSERT_EQ(o.prepared, 1) << (o.errors.empty() ? "" : o.errors[0]);
    EXPECT_TRUE(p.isPrepared());
    p.Play();
    p.isLooping = true;
    p.Tick(0);
    EXPECT_TRUE(p.isPlaying());
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.isPrepared());
}

TEST(MpvVideoPlayer, UnplayableOrOutsideSourcesReportAnError) {
    plexo::testing::TempDir dir{"plexo_mpv"};
    const std::string junk = dir.File("junk.mp4");
    std::ofstream(junk) << std::string("\0\0\0\x18" "ftypmp42", 12) << std::string(2000, 'x');
    for (const std::string& source : {std::string(), junk, dir.File("missing.mp4"), std::string("http://127.0.0.1:9/a.mp4")}) {
        MpvVideoPlayer p;
        Outcome o;
        Listen(p, o);
        p.waitForFirstFrame = true;
        p.url = source;
        p.Prepare();
        ASSERT_TRUE(Answer(p, o)) << source;
        EXPECT_EQ(o.prepared, 0) << source;
        ASSERT_EQ(o.errors.size(), 1u) << source;
        EXPECT_FALSE(p.isPrepared());
    }
}

}  // namespace
}  // namespace plexo::sdk
