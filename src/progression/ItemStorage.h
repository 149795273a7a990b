#pragma once
#include "progression/ItemModule.h"
#include "progression/ItemType.h"

namespace plexo {

// The record slot of a booster kind: Scissors -> scissorItem, Freeze and
// Moves -> freezeItem (one shared count and lock), Shuffle -> shuffleItem.
// Other kinds have no storage: nullptr.
ItemModule* ItemRecordSlot(ItemType type);

// Coin price of one booster from the configuration's coin_config; other kinds
// use the item unit's price.
int32_t ItemPrice(ItemType type);

}  // namespace plexo
