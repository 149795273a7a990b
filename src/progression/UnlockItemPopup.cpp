/*
 * Shows the item held in the static itemType, so that must be set before opening, and on claim
 * announces it with its unlock amount.
 */
#include "progression/UnlockItemPopup.h"

#include "progression/GameLinks.h"
#include "progression/ItemManager.h"

namespace plexo {

void UnlockItemPopup::OpenPopup() {
    PopupStateChange::OpenPopup();
    GameLinks::State(GameState::Idle);
    const ItemUnit& unit = ItemManager::itemData.GetItemUnit(itemType);
    itemNameText = std::string(ItemTypeName(itemType));
    iconImg = unit.bigIconSprite;
    description = unit.description;
}

void UnlockItemPopup::ClosePopup() {
    BasePopup::ClosePopup();
    GameLinks::State(GameState::Play);
}

void UnlockItemPopup::Claim() {
    ClosePopup();
    // Copied so that both events name the same item even if a listener changes itemType.
    const ItemType kind = itemType;
    const int32_t amount = ItemManager::itemData.GetItemUnit(kind).unlockAmount;
    GameLinks::TestLog("Claim item " + std::string(ItemTypeName(kind)) + " x" + std::to_string(amount));
    ItemManager::OnClaimItem.Invoke(kind, amount);
    // Sent before the flag is cleared, so listeners still learn whether a level unlocked it.
    onUnlockItem.Invoke(kind, isLevelUnlock);
    isLevelUnlock = false;
}

}  // namespace plexo
