// The gameplay screen with the standard banner up: the boosters stand on the
// banner's room and the board is seen between the level bar and the boosters.
#include <gtest/gtest.h>

#include <memory>

#include "LevelSketch.h"
#include "LoadRecord.h"
#include "game/GameManager.h"
#include "game/NodeManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "progression/GameLinks.h"
#include "scene/GameScene.h"
#include "scene/GameplayWorld.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo::test {
namespace {

// All heights are in screen pixels from the bottom, so the canvas items and the projected board
// can be compared directly.
struct Shot {
    float barBottom, barTop;        // the booster bar, screen pixels from the bottom
    float boardBottom, boardTop;    // the board's plane
    float levelBarBottom;
    float fieldOfView;
    float lensShiftY;
};

// The parameters are screen width, screen height and map id. Start takes them as plain arguments,
// so the TEST_F below, which has no parameter, can use it too.
class BannerRoom : public ::testing::TestWithParam<std::tuple<int, int, int>> {
protected:
    void TearDown() override {
        world.reset();
        // The screen size is static and outlives the world, so it is put back for the tests that
        // follow.
        engine::Screen::SetSize(1080, 1920);
    }
    void Start(int width, int height, int mapId) {
        // Set before the world is built, so that the screens and the camera start out on this
        // size.
        engine::Screen::SetSize(width, height);
        world = std::make_unique<GameplayWorld>(3, GameplayWorld::Screens::Full);
        LevelSketch s(mapId);
        s.Pin(0, 0);
        s.Pin(1, 0);
        s.Rope(0, 0, 1, 0);
        LoadRecord(*world->scene, s.r);
        world->driver->Frames(2);
    }
    Shot Take() {
        ProgressionScene& screens = *world->screens;
        // Hiding the banner only swaps a callback and no frame is driven before the next Take, so
        // this Sync is what brings the change into the layout and the camera.
        screens.Sync();
        // Pixels per canvas unit: a canvas 1920 units high on a 960 pixel screen would give 0.5.
        const float toPixels =
            static_cast<float>(engine::Screen::height()) /
            screens.canvasNode()->GetBehaviour<ui::Canvas>()->size().y;
        const ui::Rect bar = ui::RectTransform::WorldRectOf(screens.boosterBar());
        const ui::Rect top = ui::RectTransform::WorldRectOf(screens.canvasNode()->Find("Gameplay/LevelBar"));
        const engine::Camera& cam = *world->scene->mainCam;
        // Half the board's depth around z = 0: a Y_max of 6 gives 3.25, so the edges lie at z
        // -3.25 and 3.25.
        const float half = (static_cast<float>(world->scene->nodeManager->Y_max) + 0.5f) / 2.0f;
        // Which edge lands lower on the screen depends on the camera, hence the min and max below.
        const float a = cam.WorldToScreenPoint({0, 0, -half}).y, b = cam.WorldToScreenPoint({0, 0, half}).y;
        return {bar.y * toPixels, (bar.y + bar.height) * toPixels, std::min(a, b), std::max(a, b),
                top.y * toPixels, cam.fieldOfView, cam.lensShift.y};
    }
    std::unique_ptr<GameplayWorld> world;
};

TEST_P(BannerRoom, TheBoostersAndTheBoardStandClearOfTheBanner) {
    const auto [width, height, mapId] = GetParam();
    Start(width, height, mapId);
    const Shot before = Take();
    EXPECT_FLOAT_EQ(before.lensShiftY, 0.0f);
    EXPECT_FLOAT_EQ(before.fieldOfView, FieldOfViewForMap(mapId));

    // A 50 dp banner on a phone of this height.
    const float bannerPixels = 168.0f * static_cast<float>(height) / 1920.0f;
    // The height follows the screen: 168 pixels at 1920, 84 at 960 and 210 at 2400.
    GameLinks::bannerShowing = [] { return true; };
    GameLinks::AnnounceBannerHeight(bannerPixels);
    const Shot up = Take();
    EXPECT_GT(up.barBottom, bannerPixels) << "the boosters stand above the banner";
    EXPECT_GT(up.boardBottom, up.barTop) << "the board ends above the boosters";
    EXPECT_LT(up.boardTop, up.levelBarBottom) << "and below the level bar";
    // A wider field of view makes the board smaller on screen.
    EXPECT_GE(up.fieldOfView, before.fieldOfView) << "the board never grows";
    // The board is as tall as the free band allows, or as it was.
    EXPECT_GE(up.boardTop - up.boardBottom,
              std::min(before.boardTop - before.boardBottom, up.levelBarBottom - up.barTop - 60.0f));

    // Hidden again: everything back where it was.
    GameLinks::bannerShowing = [] { return false; };
    // The announced height still stands; only bannerShowing has changed, and that alone must undo
    // the whole shift.
    const Shot down = Take();
    EXPECT_FLOAT_EQ(down.barBottom, before.barBottom);
    EXPECT_FLOAT_EQ(down.boardBottom, before.boardBottom);
    EXPECT_FLOAT_EQ(down.boardTop, before.boardTop);
    EXPECT_FLOAT_EQ(down.fieldOfView, before.fieldOfView);
    EXPECT_FLOAT_EQ(down.lensShiftY, 0.0f);
}

// The same 9:16 shape at full and half size, then a taller 9:20 screen, with different map ids.
INSTANTIATE_TEST_SUITE_P(Screens, BannerRoom,
                         ::testing::Values(std::tuple{1080, 1920, 2}, std::tuple{1080, 1920, 5},
                                           std::tuple{540, 960, 1}, std::tuple{540, 960, 5},
                                           std::tuple{1080, 2400, 5}));

// A level loaded while the banner is up starts from its own board size.
TEST_F(BannerRoom, ALevelLoadedUnderTheBannerIsFittedAfresh) {
    Start(1080, 1920, 5);
    GameLinks::bannerShowing = [] { return true; };
    GameLinks::AnnounceBannerHeight(168.0f);
    const Shot large = Take();
    LevelSketch s(1);
    s.Pin(0, 0);
    s.Pin(1, 0);
    s.Rope(0, 0, 1, 0);
    // Loaded into the same world with the banner still up, so the fit made for map 5 is there to
    // be wrongly kept.
    LoadRecord(*world->scene, s.r);
    world->driver->Frames(2);
    const Shot small = Take();
    // Would fail if the wide view fitted for map 5 were carried over to the smaller map 1.
    EXPECT_LT(small.fieldOfView, large.fieldOfView);
    // The banner may widen the view beyond the map's own value but never narrow it.
    EXPECT_GE(small.fieldOfView, FieldOfViewForMap(1));
    EXPECT_GT(small.boardBottom, small.barTop);
}

}  // namespace
}  // namespace plexo::test
