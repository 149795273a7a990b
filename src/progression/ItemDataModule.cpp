#include "progression/ItemDataModule.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "progression/GameLinks.h"
#include "progression/detail/RecordJson.h"

namespace plexo {

// Kinds are written by name in the asset ("Scissors"); the number is accepted too.
bool ReadValue(const recordjson::Json& j, ItemType& out) {
    if (j.is_string()) {
        auto t = ItemTypeFromName(j.get<std::string>());
        if (!t) return false;
        out = *t;
        return true;
    }
    int32_t v = 0;
    if (!recordjson::ReadValue(j, v)) return false;
    out = static_cast<ItemType>(v);
    return true;
}

recordjson::OrderedJson WriteValue(ItemType t) { return std::string(ItemTypeName(t)); }

template <class V>
void Fields(ButtonOnModule& r, V&& v) {
    v("levelState", r.levelState);
    v("sprite", r.sprite);
}
template <class V>
void Fields(ItemUnit& r, V&& v) {
    v("type", r.type);
    v("price", r.price);
    v("titleImg", r.titleImg);
    v("smallIconSprite", r.smallIconSprite);
    v("bigIconSprite", r.bigIconSprite);
    v("notUnlockIcon", r.notUnlockIcon);
    v("description", r.description);
    v("unlockAmount", r.unlockAmount);
}
template <class V>
void Fields(ItemUnlockData& r, V&& v) {
    v("type", r.type);
    v("levelUnlock", r.levelUnlock);
}
template <class V>
void Fields(UnlockData& r, V&& v) {
    v("difficulty", r.difficulty);
    v("itemUnlockDatas", r.itemUnlockDatas);
}
template <class V>
void Fields(ItemDataModule& r, V&& v) {
    v("buttonOff", r.buttonOff);
    v("buttonOn", r.buttonOn);
    v("items", r.items);
    v("unlockDatas", r.unlockDatas);
}

const ItemUnit& ItemDataModule::GetItemUnit(ItemType type) const {
    static const ItemUnit empty{};
    for (const ItemUnit& u : items)
        if (u.type == type) return u;
    return items.empty() ? empty : items.front();
}

const std::string& ItemDataModule::GetButtonOnSprite(int32_t levelState) const {
    static const std::string empty;
    for (const ButtonOnModule& b : buttonOn)
        if (b.levelState == levelState) return b.sprite;
    return buttonOn.empty() ? empty : buttonOn.front().sprite;
}

ItemDataModule ItemDataModule::Load() {
    const std::string path = GameLinks::AssetPath("GameData/ItemData");
    std::ifstream in(path, std::ios::binary);
    ItemDataModule data;
    if (!in) {
        std::fprintf(stderr, "ItemData: cannot open %s; the booster bar has no data\n", path.c_str());
        return data;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!TryFromJsonText(text.str(), data))
        std::fprintf(stderr, "ItemData: %s is not a valid item data asset; the booster bar has no data\n", path.c_str());
    return data;
}

bool ItemDataModule::TryFromJsonText(std::string_view text, ItemDataModule& out) {
    return recordjson::FromText(text, out);
}

}  // namespace plexo
