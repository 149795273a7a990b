#pragma once
// The booster data asset "GameData/ItemData": sprites, prices, descriptions,
// unlock amounts and the unlock level of each booster per difficulty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/JsonAsset.h"
#include "progression/ItemType.h"

namespace plexo {

struct ButtonOnModule {
    int32_t levelState = 0;  // the level's difficulty state (Normal 0, Hard 1, VeryHard 2)
    std::string sprite;
};

struct ItemUnit {
    ItemType type = ItemType::Scissors;
    int32_t price = 0;
    std::string titleImg;
    std::string smallIconSprite;
    std::string bigIconSprite;
    std::string notUnlockIcon;
    std::string description;
    int32_t unlockAmount = 0;  // granted when the booster is unlocked
};

struct ItemUnlockData {
    ItemType type = ItemType::Scissors;
    int32_t levelUnlock = 0;
};

struct UnlockData {
    int32_t difficulty = 0;  // matched against the configuration's difficult_level
    std::vector<ItemUnlockData> itemUnlockDatas;
};

struct ItemDataModule {
    std::string buttonOff;
    std::vector<ButtonOnModule> buttonOn;
    std::vector<ItemUnit> items;
    std::vector<UnlockData> unlockDatas;

    // First unit of that type, else the first unit (an empty unit when the list is empty).
    const ItemUnit& GetItemUnit(ItemType type) const;
    // Sprite of the first entry with that state, else of the first entry.
    const std::string& GetButtonOnSprite(int32_t levelState) const;

    static bool TryFromJsonText(std::string_view text, ItemDataModule& out, std::string* error = nullptr);
    // Loads the asset from the resources path "GameData/ItemData" (an empty
    // record, with one error line, when it is missing or malformed).
    static ItemDataModule Load();
};

}  // namespace plexo

PLEXO_JSON_ASSET_IN(plexo, ItemDataModule);
