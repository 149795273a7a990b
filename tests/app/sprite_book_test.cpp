#include <gtest/gtest.h>

#include "app/render/Icons.h"
#include "app/render/SpriteBook.h"

namespace plexo::app {
namespace {

TEST(SpriteBook, TheScreensSpritesGetTheirLooks) {
    struct Case {
        const char* name;
        SpriteShape shape;
        uint32_t glyph;
    };
    const Case cases[] = {
        {"", SpriteShape::Box, 0},
        {"home_bg", SpriteShape::Box, 0},
        {"popup_bg", SpriteShape::Panel, 0},
        {"button_green", SpriteShape::Panel, 0},
        {"button_close", SpriteShape::Panel, 0},
        {"button_setting", SpriteShape::PanelIcon, icons::kSettings},
        {"button_replay", SpriteShape::PanelIcon, icons::kReplay},
        {"heart_frame", SpriteShape::PillIcon, icons::kHeart},
        {"coin_frame", SpriteShape::PillIcon, icons::kCoins},
        {"time_board", SpriteShape::Panel, 0},
        {"moves_board", SpriteShape::Panel, 0},
        {"icon_scissors_small", SpriteShape::Icon, icons::kScissors},
        {"icon_freeze_locked", SpriteShape::Icon, icons::kSnowflake},
        {"icon_shuffle_big", SpriteShape::Icon, icons::kShuffle},
        {"lock", SpriteShape::Icon, icons::kLock},
        {"hand", SpriteShape::Icon, icons::kHandPointer},
        {"freeze_frame", SpriteShape::Frame, 0},
        {"Star", SpriteShape::Icon, icons::kStar},
    };
    for (const auto& c : cases) {
        SpriteLook l = LookUpSprite(c.name);
        EXPECT_EQ(int(l.shape), int(c.shape)) << c.name;
        if (c.glyph) {
            EXPECT_EQ(l.glyph, c.glyph) << c.name;
        }
    }
    // A locked booster icon is grey, an unlocked one is not.
    EXPECT_LT(LookUpSprite("icon_scissors_locked").base.b - LookUpSprite("icon_scissors_locked").base.r, 0.1f);
    EXPECT_GT(LookUpSprite("icon_scissors_small").base.b - LookUpSprite("icon_scissors_small").base.r, 0.2f);
}

}  // namespace
}  // namespace plexo::app
