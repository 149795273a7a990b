/*
 * Ties a booster kind to its place in the player record and to its price. The slot pointer leads
 * into DataManager::data itself, so writing through it changes the record directly.
 */
#include "progression/ItemStorage.h"

#include <algorithm>

#include "progression/CoinManager.h"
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

// Freeze and Moves share a count but keep separate prices. A value outside the four kinds falls
// through to the item data's price.
static int32_t RawPrice(ItemType type) {
    const Coin_Config& c = GameLinks::Config().coin_config;
    switch (type) {
        case ItemType::Scissors: return c.scissors_price;
        case ItemType::Freeze: return c.freeze_price;
        case ItemType::Shuffle: return c.shuffle_price;
        case ItemType::Moves: return c.move_price;
    }
    return ItemManager::itemData.GetItemUnit(type).price;
}

// A price below zero would pay the player for buying; no price exceeds what a wallet holds.
int32_t ItemPrice(ItemType type) { return std::clamp(RawPrice(type), 0, CoinManager::maxCoins); }

}  // namespace plexo
