// The ads' creatives through libmpv, with no display: the picture drawn into
// memory (MPV_RENDER_API_TYPE_SW) and the sound decoded for the mixer.
#include <gtest/gtest.h>

#include <SDL_audio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/ads/AdMedia.h"
#include "app/ads/AdSound.h"

namespace plexo::app {
namespace {

// The most a decode may take before a test gives up: generous, as the whole
// suite (and the sanitizer build) may be loading the machine. A working
// decode returns long before.
constexpr double kMaxWait = 60.0;

std::string Asset(const std::string& name) { return std::string(PLEXO_SOURCE_ASSETS) + "/Ads/" + name; }

AdMedia::Options Software(bool image = false) {
    AdMedia::Options o;
    o.target = AdMedia::Target::Software;
    o.image = image;
    o.firstFrameTimeout = 5;
    return o;
}

const uint8_t* Pixel(const AdMedia& m, int x, int y) { return &m.Pixels()[(size_t(y) * size_t(m.Width()) + size_t(x)) * 4]; }

bool Near(const uint8_t* p, int r, int g, int b, int tolerance = 45) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// Runs Sync as the window does, once a frame, until the media fails or the time is up.
std::optional<std::string> FailureWithin(AdMedia& m, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        m.Sync(0);
        m.Render();
        if (m.Failure()) return m.Failure();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return std::nullopt;
}

struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("plexo-ad-media-test-" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return (path / name).string();
    }
};

TEST(AdMedia, TheTestCardVideoShowsThePictureItsTimelineSays) {
    AdMedia m;
    std::string why;
    ASSERT_TRUE(m.Open(Asset("test_card_360x640.mp4"), Software(), &why)) << why;
    ASSERT_TRUE(m.Settle(3.0, kMaxWait)) << m.Failure().value_or("no picture");
    EXPECT_EQ(m.Width(), 360);
    EXPECT_EQ(m.Height(), 640);
    EXPECT_NEAR(m.Position(), 3.0, 0.1);
    // The colour bars: yellow, cyan, green, magenta, red and blue across its upper part.
    const int y = 640 * 40 / 100;
    EXPECT_TRUE(Near(Pixel(m, 360 * 3 / 14, y), 191, 191, 0));
    EXPECT_TRUE(Near(Pixel(m, 360 * 5 / 14, y), 0, 191, 191));
    EXPECT_TRUE(Near(Pixel(m, 360 * 7 / 14, y), 0, 191, 0));
    EXPECT_TRUE(Near(Pixel(m, 360 * 9 / 14, y), 191, 0, 191));
    EXPECT_TRUE(Near(Pixel(m, 360 * 11 / 14, y), 191, 0, 0));
    EXPECT_TRUE(Near(Pixel(m, 360 * 13 / 14, y), 0, 0, 191));
    // Further on, and back again: each picture where the timeline is.
    ASSERT_TRUE(m.Settle(8.5, kMaxWait));
    EXPECT_NEAR(m.Position(), 8.5, 0.1);
    ASSERT_TRUE(m.Settle(1.0, kMaxWait));
    EXPECT_NEAR(m.Position(), 1.0, 0.1);
    EXPECT_FALSE(m.Failure());
}

TEST(AdMedia, AStillShowsItsPicture) {
    AdMedia m;
    std::string why;
    ASSERT_TRUE(m.Open(Asset("test_banner_320x50.png"), Software(true), &why)) << why;
    ASSERT_TRUE(m.Settle(0, kMaxWait)) << m.Failure().value_or("no picture");
    EXPECT_EQ(m.Width(), 320);
    EXPECT_EQ(m.Height(), 50);
    EXPECT_TRUE(Near(Pixel(m, 3, 3), 0x1d, 0x35, 0x57, 12));
}

// What a player's screen must never do with a bad creative: hang or crash.
// Each one ends as a failure with a message the SDK can pass on.
TEST(AdMedia, ACreativeThatCannotBeShownFailsWithAReason) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string path;
        bool image;
    };
    const Case cases[] = {
        {"garbage named .mp4", dir.Write("broken.mp4", std::string(4096, '\x5a')), false},
        {"a truncated video", dir.Write("cut.mp4", [] {
             std::ifstream in(Asset("test_card_360x640.mp4"), std::ios::binary);
             std::string s(600, '\0');
             in.read(s.data(), std::streamsize(s.size()));
             return s;
         }()), false},
        {"an empty file", dir.Write("empty.png", ""), true},
        {"no file", (dir.path / "missing.mp4").string(), false},
        // A name mpv would read as one of its protocols is only ever a file here.
        {"a protocol-looking name", "lavfi://testsrc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMedia m;
        std::string why;
        ASSERT_TRUE(m.Open(c.path, Software(c.image), &why)) << why;
        // Well before the first-picture timeout: mpv itself says the file is no good.
        auto failure = FailureWithin(m, 4.0);
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find("the ad's"), std::string::npos) << *failure;
        EXPECT_FALSE(m.HasFrame());
    }
}

TEST(AdSound, TheTestCardsToneIsDecodedForTheMixer) {
    std::vector<uint8_t> pcm;
    std::string why;
    ASSERT_TRUE(AdSound::Decode(Asset("test_card_360x640.mp4"), 44100, 1, AUDIO_S16SYS, &pcm, &why)) << why;
    const double seconds = double(pcm.size()) / (44100.0 * 2);
    EXPECT_NEAR(seconds, 10.0, 0.1);
    // A 440 Hz tone: about 88 zero crossings in a tenth of a second, a steady level.
    const auto* s = reinterpret_cast<const int16_t*>(pcm.data());
    const size_t from = 44100 * 3, n = 4410;
    int crossings = 0;
    double energy = 0;
    for (size_t i = from + 1; i < from + n; ++i) {
        crossings += (s[i - 1] < 0) != (s[i] < 0);
        energy += double(s[i]) * s[i];
    }
    EXPECT_NEAR(crossings, 88, 4);
    EXPECT_GT(std::sqrt(energy / double(n)), 300.0);

    // Stereo, and another rate: twice the bytes, at that rate.
    ASSERT_TRUE(AdSound::Decode(Asset("test_card_360x640.mp4"), 22050, 2, AUDIO_S16SYS, &pcm, &why)) << why;
    EXPECT_NEAR(double(pcm.size()) / (22050.0 * 4), 10.0, 0.1);
}

TEST(AdSound, APictureHasNoSoundAndABrokenFileSaysSo) {
    TempDir dir;
    // The decoder's temporary folders go under TMPDIR: this test's own.
    const std::filesystem::path tmp = dir.path / "tmp";
    std::filesystem::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keep = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    std::vector<uint8_t> pcm{1, 2, 3};
    std::string why;
    EXPECT_TRUE(AdSound::Decode(Asset("test_mrec_300x250.png"), 44100, 1, AUDIO_S16SYS, &pcm, &why)) << why;
    EXPECT_TRUE(pcm.empty());
    EXPECT_FALSE(AdSound::Decode(dir.Write("broken.mp4", std::string(4096, '\x5a')), 44100, 1, AUDIO_S16SYS, &pcm, &why));
    EXPECT_NE(why.find("cannot be decoded"), std::string::npos) << why;
    // A device format mpv cannot write is refused up front.
    EXPECT_FALSE(AdSound::Decode(Asset("test_card_360x640.mp4"), 44100, 6, AUDIO_S16SYS, &pcm, &why));
    EXPECT_TRUE(AdSound::Decode(Asset("test_card_360x640.mp4"), 44100, 1, AUDIO_S16SYS, &pcm, &why)) << why;
    // Each private temporary folder went with its decode.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    if (oldTmp) setenv("TMPDIR", keep.c_str(), 1);
    else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace plexo::app
