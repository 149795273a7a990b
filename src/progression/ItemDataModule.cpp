/*
 * Loads the booster data and looks up its entries, giving the first entry for an unknown key, so a
 * gap in the data shows another booster's sprites instead of failing.
 */
#include "progression/ItemDataModule.h"

#include "platform/engine/Resources.h"
#include "platform/json/JsonRecord.h"

PLEXO_JSON_RECORD(plexo::ButtonOnModule, levelState, sprite);
PLEXO_JSON_RECORD(plexo::ItemUnit, type, price, titleImg, smallIconSprite, bigIconSprite, notUnlockIcon, description,
                  unlockAmount);
PLEXO_JSON_RECORD(plexo::ItemUnlockData, type, levelUnlock);
PLEXO_JSON_RECORD(plexo::UnlockData, difficulty, itemUnlockDatas);
PLEXO_JSON_RECORD(plexo::ItemDataModule, buttonOff, buttonOn, items, unlockDatas);

namespace plexo {

const ItemUnit& ItemDataModule::GetItemUnit(ItemType type) const {
    // Static, because the caller gets a reference that must outlive this call. Other results point
    // into items and end when that list is replaced.
    static const ItemUnit empty{};
    for (const ItemUnit& u : items)
        if (u.type == type) return u;
    // With units for Scissors and Freeze only, asking for Shuffle returns the Scissors unit, price
    // included.
    return items.empty() ? empty : items.front();
}

const std::string& ItemDataModule::GetButtonOnSprite(int32_t levelState) const {
    static const std::string empty;
    for (const ButtonOnModule& b : buttonOn)
        if (b.levelState == levelState) return b.sprite;
    return buttonOn.empty() ? empty : buttonOn.front().sprite;
}

ItemDataModule ItemDataModule::Load() {
    auto asset = engine::Resources::Load<ItemDataModule>("GameData/ItemData");
    return asset ? *asset : ItemDataModule{};
}

bool ItemDataModule::TryFromJsonText(std::string_view text, ItemDataModule& out, std::string* error) {
    return json::TryFromJson(text, out, error);
}

}  // namespace plexo
