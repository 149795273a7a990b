#pragma once
// A popup skinned by the difficulty state of the current level: background,
// title and close-button images follow LevelManager.levelState.
#include <string>
#include <vector>

#include "platform/engine/JsonAsset.h"
#include "progression/BasePopup.h"

namespace plexo {

struct PopupDataUnit {
    int32_t state = 0;  // LevelState: Normal 0, Hard 1, VeryHard 2
    std::string backgroundSprite;
    std::string titleSprite;
    std::string x_sprite;
};

// The skins by level state ("GameData/PopupData").
struct PopupData {
    std::vector<PopupDataUnit> popupDatas;
    // The first unit with that state, else the first unit of the list.
    const PopupDataUnit* GetPopupData(int32_t state) const;
    static PopupData Default();
    // "GameData/PopupData"; the built-in skins when the asset is missing or unreadable.
    static PopupData Load();
};

class PopupStateChange : public BasePopup {
public:
    std::string backgroundImg;
    std::string titleImg;
    std::string x_buttonImg;

    void OpenPopup() override;
    void ConfigPopup();
};

}  // namespace plexo

PLEXO_JSON_ASSET_IN(plexo, PopupData);
