/*
 * Shows one booster's price and details and takes the coins for it. itemType must be set before
 * OpenPopup, since ConfigItem reads the texts and icon by it. Opening sets the game state to Idle
 * and closing sets it to Play.
 */
#include "progression/PurchaseItemPopup.h"

#include "progression/CoinManager.h"
#include "progression/GameLinks.h"
#include "progression/ItemManager.h"
#include "progression/ItemStorage.h"
#include "progression/PopupManager.h"
#include "progression/UnlockItemPopup.h"

namespace plexo {

// Kinds outside this list get an empty price text.
static bool HasConfiguredPrice(ItemType t) {
    return t == ItemType::Scissors || t == ItemType::Freeze || t == ItemType::Shuffle || t == ItemType::Moves;
}

void PurchaseItemPopup::OpenPopup() {
    GameLinks::State(GameState::Idle);
    totalCoinText = std::to_string(CoinManager::totalCoin());
    ConfigItem();
    PopupStateChange::OpenPopup();
}

void PurchaseItemPopup::ConfigItem() {
    const ItemUnit& unit = ItemManager::itemData.GetItemUnit(itemType);
    iconImg = unit.bigIconSprite;
    description = unit.description;
    titleTextImg = unit.titleImg;
    coinText = HasConfiguredPrice(itemType) ? std::to_string(ItemPrice(itemType)) : std::string();
}

void PurchaseItemPopup::ClosePopup() {
    BasePopup::ClosePopup();
    GameLinks::State(GameState::Play);
}

void PurchaseItemPopup::BuyItem() {
    int32_t price = ItemPrice(itemType);
    if (CoinManager::totalCoin() < price) return;
    // Closing first sets the state to Play before the unlock popup opens, so it cannot overwrite a
    // state set by that opening.
    ClosePopup();
    CoinManager::Add(-price);
    UnlockItemPopup::itemType = itemType;
    UnlockItemPopup::isLevelUnlock = false;
    PopupManager::GetPopup(PopupType::UnlockItem)->OpenPopup();
}

}  // namespace plexo
