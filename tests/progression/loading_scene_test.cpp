/*
 * Steps simulated time through the loading screen and checks how far its bar has filled and when
 * the game scene gets built. The bar's duration depends on whether a fetch has arrived, so the
 * tests set the saved level and loading time first, advance the clock, then read the fill and a
 * build counter. A separate case checks the scrolling background.
 */
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/ui/RawImage.h"
#include "progression/LoadingScene.h"
#include "progression/ScreenFit.h"
#include "ProgressionFixture.h"

namespace plexo::testing {
namespace {

class LoadingSceneTest : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        engine::SceneManager::RegisterScene("Game", [this](engine::Scene&) { ++gameBuilt; });
        loading = Make<LoadingScene>("Loading");
    }
    // The registered builder captures this, so the registrations are cleared before the fixture
    // goes away.
    void TearDown() override {
        ProgressionTest::TearDown();
        engine::SceneManager::ClearRegistrations();
    }
    int gameBuilt = 0;
    LoadingScene* loading = nullptr;
};

TEST_F(LoadingSceneTest, FirstRunWithALateFetchFillsAtTheLoadingTime) {
    DataManager::data.currentLevel = 0;
    DataManager::data.loadingTime = 2.0f;
    Seconds(1.2f);
    EXPECT_EQ(DataManager::data.currentLevel, 1);
    EXPECT_LT(loading->fill, 0.5f);  // 1.2 of 3 s
    // Once the fetch is in, the bar runs against the 2 s loading time instead of 3 s, so at 1.7 s
    // it is still short of full.
    LoadingScene::isFetched = true;
    Seconds(0.5f);
    EXPECT_LT(loading->fill, 1.0f);
    EXPECT_FALSE(loading->handedOver);
    EXPECT_EQ(gameBuilt, 0);
    // The bar is full at 2.0 s; the game scene then replaces the loading one
    // (and its behaviour with it).
    Seconds(0.4f);
    Frames(10);
    EXPECT_EQ(gameBuilt, 1);
}

TEST_F(LoadingSceneTest, FirstRunWithoutAFetchWaitsThreeSeconds) {
    DataManager::data.currentLevel = 0;
    DataManager::data.loadingTime = 2.0f;
    Seconds(2.9f);
    EXPECT_LT(loading->fill, 1.0f);
    EXPECT_EQ(gameBuilt, 0);
    Seconds(0.2f);
    Frames(10);
    EXPECT_EQ(gameBuilt, 1);
}

TEST_F(LoadingSceneTest, LaterRunsShowTheBarForTheLoadingTime) {
    DataManager::data.currentLevel = 12;
    DataManager::data.loadingTime = 2.0f;
    Seconds(1.0f);
    // Nothing in this test sets the flag: with a level already saved the scene raises it itself,
    // and 1 s of 2 s is half the bar.
    EXPECT_TRUE(LoadingScene::isFetched);
    EXPECT_NEAR(loading->fill, 0.5f, 0.02f);
    Seconds(1.1f);
    Frames(10);
    EXPECT_EQ(gameBuilt, 1);
    EXPECT_EQ(DataManager::data.currentLevel, 12);
}

// The loading background scrolls on unscaled time (it keeps moving while the
// game is paused), wraps at +/-10 and keeps the rest of the image's rectangle.
TEST_F(ProgressionTest, UVAnimScrollsTheRawImageOnUnscaledTimeAndWraps) {
    auto* raw = Make<ui::RawImage>("Background");
    raw->uvRect = {0.0f, 0.25f, 2.0f, 0.5f};
    auto* anim = raw->node()->AddBehaviour<UVAnim>();
    anim->speed = 6.0f;
    engine::Time::SetTimeScale(0.0f);
    Seconds(1.0f);
    EXPECT_NEAR(raw->uvRect.x, 6.0f, 0.05f);
    EXPECT_EQ(raw->uvRect.y, 0.25f);
    EXPECT_EQ(raw->uvRect.width, 2.0f);
    EXPECT_EQ(raw->uvRect.height, 0.5f);
    Seconds(0.7f);  // passes 10
    // The offset reaches 10 after 10 / 6 = 1.667 s and restarts at -10, so the remaining 0.033 s
    // leaves it near -9.8.
    EXPECT_NEAR(raw->uvRect.x, -10.0f + 6.0f * (1.7f - 10.0f / 6.0f), 0.2f);
    EXPECT_LT(raw->uvRect.x, 0.0f);
    engine::Time::SetTimeScale(1.0f);
}

}  // namespace
}  // namespace plexo::testing
