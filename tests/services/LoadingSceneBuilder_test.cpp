/*
 * Runs the loading scene from its construction to the change to the game scene, once per screen
 * size. The test registers both scenes, loads the first, and then steps time to compare the bar
 * with the loading progress and to see what outlives the change.
 */
#include "scene/LoadingSceneBuilder.h"

#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "progression/DataManager.h"
#include "progression/LoadingScene.h"
#include "services/ServiceFixture.h"
#include "services/VeyGame.h"

namespace plexo {
namespace {

struct ScreenCase {
    int width, height;
    engine::Vec2 background;
};

class LoadingSceneBuilderTest : public testing::ServiceFixture, public ::testing::WithParamInterface<ScreenCase> {
protected:
    // The registered builders capture locals of the test by reference, so they must be gone before
    // another test can load a scene by these names.
    void TearDown() override {
        testing::ServiceFixture::TearDown();
        engine::SceneManager::ClearRegistrations();
    }
    LoadingSceneNodes nodes;
};

// The first scene as a run builds it: the bar follows the loading screen, the
// background fits the screen, and the service host outlives the change to "Game".
TEST_P(LoadingSceneBuilderTest, BarFillsAndTheHostSurvivesTheChangeOfScene) {
    const ScreenCase c = GetParam();
    // The size is set before the scene is built, as the background is fitted to it.
    engine::Screen::SetSize(c.width, c.height);
    int gameBuilt = 0;
    engine::SceneManager::RegisterScene("Game", [&](engine::Scene&) { ++gameBuilt; });
    engine::SceneManager::RegisterScene("Loading", [&](engine::Scene& scene) {
        ServiceHostDef def;
        // The fixture has already configured the outside services on its temp folder.
        def.configureServices = false;
        def.isTestMode = true;
        nodes = BuildLoadingScene(scene, def);
    });
    engine::SceneManager::LoadScene("Loading");
    // Carries out the requested load now, so that nodes is filled for the next check.
    engine::SceneManager::FlushPendingLoad();
    ASSERT_TRUE(nodes.loading && nodes.bar && nodes.host.game);
    DataManager::data.currentLevel = 4;  // a later run: no wait for the fetch
    DataManager::data.loadingTime = 2.0f;
    // Halfway through a loading time of 2 s the bar should be near 0.5; 0.4 leaves some room.
    Seconds(1.0);
    EXPECT_GT(nodes.bar->fillAmount, 0.4f);
    EXPECT_EQ(nodes.bar->fillAmount, nodes.loading->fill);
    const auto* bg = nodes.background->GetBehaviour<ui::RectTransform>();
    EXPECT_EQ(bg->sizeDelta.x, c.background.x);
    EXPECT_EQ(bg->sizeDelta.y, c.background.y);
    VeyGame* host = nodes.host.game;
    // This brings the total to 2.2 s, past the loading time, so the change has happened, and
    // exactly once.
    Seconds(1.2);
    EXPECT_EQ(gameBuilt, 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Game");
    EXPECT_EQ(VeyGame::instance, host);
    EXPECT_EQ(engine::FindFirstActive<LoadingScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Screens, LoadingSceneBuilderTest,
                         ::testing::Values(ScreenCase{1080, 1920, {1080, 1920}},  // 16:9 keeps the scene's size
                                           ScreenCase{1080, 1620, {1700, 2048}}),  // 3:2 gets the wide background
                         [](const ::testing::TestParamInfo<ScreenCase>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace plexo
