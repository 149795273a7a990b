#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "game/ColourDifference.h"
#include "game/ColourMarks.h"
#include "game/LevelRecordJson.h"
#include "game/VoraColors.h"

using namespace plexo;
using colour::Lab;
using colour::Vision;
namespace fs = std::filesystem;

// Sharma, Wu and Dalal (2005), "The CIEDE2000 color-difference formula:
// implementation notes, supplementary test data": all 34 pairs. They cover
// the hue wrap, the mean-hue branches and achromatic colours.
TEST(Ciede2000, SharmasPublishedPairs) {
    struct Case {
        Lab x, y;
        double dE;
    } cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},   {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
        {{50, 2.8361, -74.0200}, {50, 0, -82.7485}, 3.4412},   {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
        {{50, -1.1848, -84.8006}, {50, 0, -82.7485}, 1.0000},  {{50, -0.9009, -85.5211}, {50, 0, -82.7485}, 1.0000},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},                     {{50, -1, 2}, {50, 0, 0}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},     {{50, 2.49, -0.001}, {50, -2.49, 0.0010}, 7.1792},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},     {{50, 2.49, -0.001}, {50, -2.49, 0.0012}, 7.2195},
        {{50, -0.001, 2.49}, {50, 0.0009, -2.49}, 4.8045},     {{50, -0.001, 2.49}, {50, 0.0010, -2.49}, 4.8045},
        {{50, -0.001, 2.49}, {50, 0.0011, -2.49}, 4.7461},     {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},                {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},                {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
        {{50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},          {{50, 2.5, 0}, {50, 3.2972, 0}, 1.0000},
        {{50, 2.5, 0}, {50, 1.8634, 0.5757}, 1.0000},          {{50, 2.5, 0}, {50, 3.2592, 0.3350}, 1.0000},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
        {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
        {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
        {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
        {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        EXPECT_NEAR(colour::Ciede2000(c.x, c.y), c.dE, 1e-4) << "pair " << n;
        EXPECT_NEAR(colour::Ciede2000(c.y, c.x), c.dE, 1e-4) << "pair " << n << " reversed";
    }
}

TEST(ColourVision, LabAndSimulationsKeepWhatTheyMust) {
    const Lab white = colour::ToLab({1, 1, 1, 1});
    EXPECT_NEAR(white.L, 100, 1e-3);
    EXPECT_NEAR(white.a, 0, 1e-3);
    EXPECT_NEAR(white.b, 0, 1e-3);
    const Lab red = colour::ToLab({1, 0, 0, 1});  // the usual sRGB red: L 53.24, a 80.09, b 67.20
    EXPECT_NEAR(red.L, 53.24, 0.01);
    EXPECT_NEAR(red.a, 80.09, 0.02);
    EXPECT_NEAR(red.b, 67.20, 0.02);
    for (Vision v : colour::kVisions) {
        // Greys look the same to everyone.
        EXPECT_LT(colour::Difference({0.5f, 0.5f, 0.5f, 1}, colour::Simulate({0.5f, 0.5f, 0.5f, 1}, v)), 0.5)
            << colour::VisionName(v);
    }
    // The classic confusions: red against green collapses for red-green
    // dichromats, blue against green for tritanopes.
    const Color4 r{0.8f, 0.2f, 0.2f, 1}, g{0.45f, 0.45f, 0.1f, 1}, b{0.1f, 0.5f, 0.9f, 1}, t{0.3f, 0.6f, 0.6f, 1};
    EXPECT_GT(colour::Difference(r, g), 25);
    EXPECT_LT(colour::Difference(r, g, Vision::Deuteranopia), 12);
    EXPECT_LT(colour::Difference(r, g, Vision::Protanopia), 15);
    EXPECT_LT(colour::Difference(b, t, Vision::Tritanopia), colour::Difference(b, t) / 2);
}

namespace {

// The colour slots a level shows: ropes sharing a pin take the colour of
// the lowest rope of their bunch, so a bunch shows one slot (index mod 12).
std::vector<int> SlotsShown(const LevelCreatorSaveData& level) {
    const std::size_t n = level.ropesData.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::map<std::pair<long, long>, std::size_t> firstAtSlot;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = level.ropesData[i].Particles;
        if (p.size() < 25) continue;
        for (const auto& end : {p.front().position, p[24].position}) {
            const std::pair<long, long> at{std::lround(end.x * 2), std::lround(end.z * 2)};
            auto [it, fresh] = firstAtSlot.try_emplace(at, i);
            if (!fresh) {
                const std::size_t a = find(i), b = find(it->second);
                parent[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    std::vector<int> slots;
    for (std::size_t i = 0; i < n; ++i)
        if (find(i) == i) slots.push_back(static_cast<int>(i % 12));
    return slots;
}

// Two colours shown together must differ by at least this much for every
// vision: past 10 a difference reads at a glance rather than on study.
constexpr double kClearDifference = 13.0;
// Each warning colour against its own rope's colour, in every vision.
constexpr double kClearWarning = 15.0;

}  // namespace

TEST(RopePalette, EveryColourPairIsClearForEveryVision) {
    const VoraColors palette;
    for (Vision v : colour::kVisions)
        for (int i = 0; i < 12; ++i) {
            EXPECT_GE(colour::Difference(palette.GetVoraColor(i), palette.GetVoraWarningColor(i), v), kClearWarning)
                << "warning of slot " << i << ", " << colour::VisionName(v);
            for (int j = i + 1; j < 12; ++j)
                EXPECT_GE(colour::Difference(palette.GetVoraColor(i), palette.GetVoraColor(j), v), kClearDifference)
                    << "slots " << i << " and " << j << ", " << colour::VisionName(v);
        }
}

// Over every shipped level file, with the colour-blind marks off and on:
// the colours shown together are clearly different in all four visions, and
// with the marks on each also wears its own mark.
TEST(RopePalette, ColoursShownTogetherInEveryShippedLevelAreClear) {
    const char* source = std::getenv("PLEXO_SOURCE_DIR");
    const fs::path dir = fs::path(source ? source : ".") / "assets" / "Levels";
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no level files at " << dir;
    const VoraColors palette;
    int levels = 0, withTwins = 0;
    double worst[4] = {1e9, 1e9, 1e9, 1e9};
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        LevelCreatorSaveData level;
        ASSERT_EQ(ParseLevelRecord(text.str(), level), "") << entry.path();
        ++levels;
        // A level of more than twelve bunches shows a colour twice; the level
        // maker keeps such twins apart on the board (ropes that touch or cross
        // never share a colour), so only different colours are compared.
        std::vector<int> slots = SlotsShown(level);
        std::sort(slots.begin(), slots.end());
        if (std::adjacent_find(slots.begin(), slots.end()) != slots.end()) ++withTwins;
        slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
        for (bool marks : {false, true}) {
            std::set<ColourMark> seen;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (marks) {
                    EXPECT_TRUE(seen.insert(ColourMarkOf(slots[i])).second)
                        << entry.path() << ": two colours with one mark";
                }
                for (std::size_t j = i + 1; j < slots.size(); ++j)
                    for (Vision v : colour::kVisions) {
                        const double d = colour::Difference(palette.GetVoraColor(slots[i]),
                                                            palette.GetVoraColor(slots[j]), v);
                        worst[static_cast<int>(v)] = std::min(worst[static_cast<int>(v)], d);
                        EXPECT_GE(d, kClearDifference) << entry.path() << ": ropes " << slots[i] << " and "
                                                       << slots[j] << ", " << colour::VisionName(v);
                    }
            }
        }
    }
    EXPECT_GT(levels, 0);
    for (Vision v : colour::kVisions)
        RecordProperty(colour::VisionName(v), std::to_string(worst[static_cast<int>(v)]));
    std::printf("%d level files (%d show a colour twice); smallest difference: normal %.2f, protan %.2f, deutan %.2f, tritan %.2f\n", levels, withTwins,
                worst[0], worst[1], worst[2], worst[3]);
}

TEST(ColourMarks, TwelveSlotsTwelveMarks) {
    std::set<ColourMark> marks;
    for (int i = 0; i < 12; ++i) marks.insert(ColourMarkOf(i));
    EXPECT_EQ(marks.size(), 12u);
    EXPECT_EQ(ColourMarkOf(13), ColourMarkOf(1));
    EXPECT_EQ(ColourMarkOf(-1), ColourMarkOf(11));
}
