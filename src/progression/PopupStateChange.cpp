/*
 * Loads the popup skins and applies the one for the current level state whenever such a popup
 * opens. PopupManager holds the loaded list, and ConfigPopup looks up GameLinks::LevelState() in
 * it. The sprite names are copied, so the popup keeps no pointer into that list.
 */
#include "progression/PopupStateChange.h"

#include "platform/engine/Resources.h"
#include "platform/json/JsonRecord.h"
#include "progression/GameLinks.h"
#include "progression/PopupManager.h"

PLEXO_JSON_RECORD(plexo::PopupDataUnit, state, backgroundSprite, titleSprite, x_sprite);
PLEXO_JSON_RECORD(plexo::PopupData, popupDatas);

namespace plexo {

PopupData PopupData::Load() {
    auto asset = engine::Resources::Load<PopupData>("GameData/PopupData");
    if (!asset || asset->popupDatas.empty()) return Default();
    return *asset;
}

const PopupDataUnit* PopupData::GetPopupData(int32_t state) const {
    for (const PopupDataUnit& u : popupDatas)
        if (u.state == state) return &u;
    // With the built-in skins, state 3 matches nothing and gets the unit for state 0. The pointer
    // is valid only while popupDatas is unchanged.
    return popupDatas.empty() ? nullptr : &popupDatas.front();
}

PopupData PopupData::Default() {
    return {{{0, "popup_bg_normal", "popup_title_normal", "popup_x_normal"},
             {1, "popup_bg_hard", "popup_title_hard", "popup_x_hard"},
             {2, "popup_bg_veryhard", "popup_title_veryhard", "popup_x_veryhard"}}};
}

void PopupStateChange::OpenPopup() {
    BasePopup::OpenPopup();
    ConfigPopup();
}

void PopupStateChange::ConfigPopup() {
    const PopupDataUnit* skin = PopupManager::GetPopupData(GameLinks::LevelState());
    if (!skin) return;
    backgroundImg = skin->backgroundSprite;
    titleImg = skin->titleSprite;
    x_buttonImg = skin->x_sprite;
}

}  // namespace plexo
