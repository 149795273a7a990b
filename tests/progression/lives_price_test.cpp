#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "progression/CoinManager.h"
#include "progression/LifeProcess.h"
#include "progression/TimeOut.h"
#include "progression/TimeText.h"

namespace plexo {
namespace {

struct CatchUpCase {
    double elapsed;
    int32_t remains;
    int32_t gained;
    int32_t time;
};

TEST(LifeCatchUpTest, WorkedCasesOfTheRefillPeriod) {
    const CatchUpCase cases[] = {
        {50, 100, 0, 50},      // closed 50 s: same count, 50 s left
        {130, 100, 1, 1770},   // one life, the next period partly gone
        {3700, 100, 3, 1800},  // q = 2, b = 100: two periods and the pending life (clamped by the setter)
        {0, 100, 0, 100},
        {100, 100, 1, 1800},   // exactly the time left: the life and a full period
        {-60, 100, 0, 100},    // a clock moved back gives nothing
    };
    for (const CatchUpCase& c : cases) {
        const LifeProcess::CatchUp r = LifeProcess::Compute(c.elapsed, 1800, c.remains);
        EXPECT_EQ(r.gained, c.gained) << "elapsed " << c.elapsed;
        EXPECT_EQ(r.time, c.time) << "elapsed " << c.elapsed;
    }
}

// Values a checked record cannot hold still give a count and a time in range,
// without overflow (the suite also runs under UBSan).
TEST(LifeCatchUpTest, ValuesAtTheEndsOfTheIntegersStayInRange) {
    const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    for (int32_t remains : {kMin, -1, kMax}) {
        for (double elapsed : {0.0, 59.0, 1e18}) {
            const LifeProcess::CatchUp r = LifeProcess::Compute(elapsed, 60, remains);
            EXPECT_GE(r.gained, 0) << remains << " " << elapsed;
            EXPECT_LE(r.gained, 1'000'001) << remains << " " << elapsed;
            EXPECT_GE(r.time, 0) << remains << " " << elapsed;
        }
    }
    EXPECT_EQ(LifeProcess::Compute(1e18, kMax, 0).time, kMax - static_cast<int32_t>(std::fmod(1e18, kMax)));
}

TEST(LifeCatchUpTest, TimeLabelShowsMinutesWithinTheHour) {
    EXPECT_EQ(MinutesSecondsText(1799), "29:59");
    EXPECT_EQ(MinutesSecondsText(5400), "30:00");  // a 90-minute period
    EXPECT_EQ(MinutesSecondsText(0), "00:00");
}

TEST(ContinuePriceTest, RisesByTheAdditionPerContinue) {
    EXPECT_EQ(TimeOut::ContinuePrice(100, 50, 0), 100);
    EXPECT_EQ(TimeOut::ContinuePrice(100, 50, 1), 150);
    EXPECT_EQ(TimeOut::ContinuePrice(100, 50, 2), 200);
    EXPECT_EQ(TimeOut::ContinuePrice(300, 150, 0), 300);
}

TEST(ContinuePriceTest, NeverWrapsAndNeverPaysThePlayer) {
    const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t first, addition, revives, price;
    };
    for (Case c : {Case{kMax, kMax, 3, CoinManager::maxCoins}, Case{100, kMax, kMax, CoinManager::maxCoins},
                   Case{kMin, 0, 0, 0}, Case{100, kMin, 2, 0}, Case{-300, 150, 1, 0}}) {
        EXPECT_EQ(TimeOut::ContinuePrice(c.first, c.addition, c.revives), c.price)
            << c.first << " + " << c.revives << " x " << c.addition;
    }
}

}  // namespace
}  // namespace plexo

#include "progression/MainMenu.h"
#include "progression/ScreenFit.h"

namespace plexo {
namespace {

TEST(ScreenFitTest, WideScreensGetTheWideLoadingBackgroundAndTallOnesFollowWidth) {
    EXPECT_TRUE(CanvasLoadingScale::NeedsWideBackground(1080, 1620));   // 1.5
    EXPECT_FALSE(CanvasLoadingScale::NeedsWideBackground(1080, 1920));  // 16:9
    EXPECT_EQ(ScaleCanvas::MatchFor(1080, 2400), 0.0f);                 // taller than 2:1
    EXPECT_EQ(ScaleCanvas::MatchFor(1080, 1920), 1.0f);
}

TEST(ScreenFitTest, BannerRoomUsesTheFullyMatchedAxisOnly) {
    EXPECT_FLOAT_EQ(MainMenu::CanvasScale({1080, 1920}, 0.0f, 540, 960), 2.0f);
    EXPECT_FLOAT_EQ(MainMenu::CanvasScale({1080, 1920}, 1.0f, 1080, 3840), 0.5f);
    EXPECT_FLOAT_EQ(MainMenu::CanvasScale({1080, 1920}, 0.5f, 1080, 1920), 0.0f);
}

}  // namespace
}  // namespace plexo
