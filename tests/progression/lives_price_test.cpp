#include <gtest/gtest.h>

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
