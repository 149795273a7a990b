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
        {"iconTimeOut", SpriteShape::Icon, icons::kClock},
        {"iconOutofMove", SpriteShape::Icon, icons::kArrows},
        {"loading", SpriteShape::Icon, icons::kSpinner},
        {"popup_bg_hard", SpriteShape::Panel, 0},
        {"popup_title_normal", SpriteShape::Panel, 0},
        {"popup_x_veryhard", SpriteShape::Panel, 0},
        {"timeOutSprite", SpriteShape::Panel, 0},
        {"retrySprite", SpriteShape::Panel, 0},
        {"level_marker", SpriteShape::Panel, 0},
        {"menu_panel", SpriteShape::Panel, 0},
    };
    for (const auto& c : cases) {
        SpriteLook l = LookUpSprite(c.name);
        EXPECT_EQ(int(l.shape), int(c.shape)) << c.name;
        if (c.glyph) {
            EXPECT_EQ(l.glyph, c.glyph) << c.name;
        }
    }
    // Only dialogs are cards: the popup skins' backgrounds, not their ribbons,
    // close buttons, the map's markers or the menu bar.
    EXPECT_TRUE(LookUpSprite("popup_bg_normal").outline);
    for (const char* name : {"popup_title_normal", "popup_x_normal", "level_marker_current", "menu_panel"})
        EXPECT_FALSE(LookUpSprite(name).outline) << name;
    // A harder level state shows in the card's border and the ribbon's colour.
    EXPECT_GT(LookUpSprite("popup_bg_veryhard").outlineColor.r - LookUpSprite("popup_bg_veryhard").outlineColor.b, 0.3f);
    EXPECT_GT(LookUpSprite("popup_title_hard").base.r - LookUpSprite("popup_title_hard").base.b, 0.3f);
    // Pictures of words carry their words; a map marker is a round badge.
    EXPECT_EQ(LookUpSprite("timeOutSprite").label, "Time out!");
    EXPECT_EQ(LookUpSprite("outOfMoveSprite").label, "Out of moves!");
    EXPECT_FLOAT_EQ(LookUpSprite("level_marker").cornerRadius, 0.5f);
    // A locked booster icon is grey, an unlocked one is not.
    EXPECT_LT(LookUpSprite("icon_scissors_locked").base.b - LookUpSprite("icon_scissors_locked").base.r, 0.1f);
    EXPECT_GT(LookUpSprite("icon_scissors_small").base.b - LookUpSprite("icon_scissors_small").base.r, 0.2f);
}

TEST(SpriteBook, TheMapThePopupsAndTheSwitchesHaveTheirOwnLooks) {
    const std::pair<const char*, SpriteEffect> cases[] = {
        {"home_bg", SpriteEffect::Backdrop},     {"map_fade", SpriteEffect::Fade},
        {"vora_piece", SpriteEffect::Rope},      {"level_marker", SpriteEffect::Marker},
        {"level_marker_current", SpriteEffect::Marker}, {"menu_panel", SpriteEffect::Bar},
        {"popup_bg", SpriteEffect::Card},        {"popup_bg_veryhard", SpriteEffect::Card},
        {"toggle_on", SpriteEffect::Switch},     {"toggle_off", SpriteEffect::Switch},
        {"win_burst", SpriteEffect::Burst},      {"input_bg", SpriteEffect::Field},
        {"scene_change", SpriteEffect::None},    {"panel_white", SpriteEffect::None},
    };
    for (const auto& [name, effect] : cases) EXPECT_EQ(int(LookUpSprite(name).effect), int(effect)) << name;
    EXPECT_TRUE(LookUpSprite("level_marker_current").current);
    EXPECT_FALSE(LookUpSprite("level_marker").current);
    // Every dialog has the same band; its colour follows the level state.
    EXPECT_FLOAT_EQ(LookUpSprite("popup_bg").band, kCardBand);
    EXPECT_GT(LookUpSprite("popup_bg_veryhard").accent.r - LookUpSprite("popup_bg").accent.r, 0.2f);
    // The skins' title ribbons lie in the band: only their words show.
    EXPECT_EQ(LookUpSprite("popup_title_hard").base.a, 0.0f);
    EXPECT_EQ(LookUpSprite("timeOutSprite").base.a, 0.0f);
    EXPECT_EQ(LookUpSprite("timeOutSprite").label, "Time out!");
    // The level picker's button is a grid of levels, not a bare sign.
    EXPECT_EQ(LookUpSprite("button_levels").glyph, icons::kTh);
}

}  // namespace
}  // namespace plexo::app
