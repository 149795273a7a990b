#include "progression/ItemStorage.h"

#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/ItemManager.h"

namespace plexo {

ItemModule* ItemRecordSlot(ItemType type) {
    DataModule& d = DataManager::data;
    switch (type) {
        case ItemType::Scissors: return &d.scissorItem;
        case ItemType::Freeze:
        case ItemType::Moves: return &d.freezeItem;
        case ItemType::Shuffle: return &d.shuffleItem;
    }
    return nullptr;
}

int32_t ItemPrice(ItemType type) {
    const Coin_Config& c = GameLinks::Config().coin_config;
    switch (type) {
        case ItemType::Scissors: return c.scissors_price;
        case ItemType::Freeze: return c.freeze_price;
        case ItemType::Shuffle: return c.shuffle_price;
        case ItemType::Moves: return c.move_price;
    }
    return ItemManager::itemData.GetItemUnit(type).price;
}

}  // namespace plexo
