/*
 * Keeps one booster button in step with the player record and turns presses into events.
 * ConfigItem copies the record slot into the button, and the two setters write every change
 * straight back to that slot. A press announces onUseItem or, with none left, opens the purchase
 * popup; the count falls only when onFinishUseItem comes back, so an overlay opened and closed
 * again costs nothing.
 */
#include "progression/ItemBase.h"

#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/ItemManager.h"
#include "progression/ItemStorage.h"
#include "progression/PopupManager.h"
#include "progression/PurchaseItemPopup.h"
#include "services/RecordRanges.h"

namespace plexo {

ItemBase::~ItemBase() {
    // The events are static and their handlers capture this, so each one must be gone before the
    // button is.
    if (claimSub_) ItemManager::OnClaimItem.Remove(claimSub_);
    if (finishSub_) ItemManager::onFinishUseItem.Remove(finishSub_);
    if (setupSub_) ItemManager::onSetupLevelDifficult.Remove(setupSub_);
    if (loadSub_) DataManager::onLoaded.Remove(loadSub_);
}

void ItemBase::Start() {
    if (!claimSub_) claimSub_ = ItemManager::OnClaimItem.Add([this](ItemType t, int32_t n) { OnClaimItem(t, n); });
    if (!finishSub_) finishSub_ = ItemManager::onFinishUseItem.Add([this](ItemType t) { OnFinishUseItem(t); });
    if (!setupSub_) setupSub_ = ItemManager::onSetupLevelDifficult.Add([this](int32_t) { ConfigItem(); });
    if (!loadSub_) loadSub_ = DataManager::onLoaded.Add([this] { ConfigItem(); });
    // The events bring only later changes, so the present record is read here.
    ConfigItem();
}

void ItemBase::ConfigItem() {
    ItemModule* slot = ItemRecordSlot(itemType);
    if (!slot) return;
    ItemModule held = *slot;
    isLocked(held.isLock);
    Numb(held.Numb);
}

void ItemBase::isLocked(bool value) {
    locked = value;
    lockObjectShown = value;
    numbObjectShown = !value;
    const ItemDataModule& data = ItemManager::itemData;
    bgSprite = value ? data.buttonOff : data.GetButtonOnSprite(GameLinks::LevelState());
    const ItemUnit& unit = data.GetItemUnit(itemType);
    iconSprite = value ? unit.notUnlockIcon : unit.smallIconSprite;
    levelUnlockShown = value;
    interactable = !value;
    if (ItemModule* slot = ItemRecordSlot(itemType)) slot->isLock = value;
}

void ItemBase::Numb(int32_t value) {
    numb = value;
    if (ItemModule* slot = ItemRecordSlot(itemType)) slot->Numb = value;
    // Zero or less shows "+", the same limit at which OnClick offers a purchase.
    numbText = value <= 0 ? std::string("+") : std::to_string(value);
}

void ItemBase::OnClaimItem(ItemType type, int32_t amount) {
    if (type != itemType) return;
    if (locked) isLocked(false);
    Numb(ranges::AddSaturated(numb, amount));
}

void ItemBase::OnFinishUseItem(ItemType type) {
    if (type != itemType) return;
    Numb(ranges::AddSaturated(numb, -1));
}

void ItemBase::OnClick() {
    if (locked || ItemManager::usingItem || ItemManager::lockBoosters) return;
    if (numb <= 0) {
        // Set before opening, so the popup has the kind when it opens.
        PurchaseItemPopup::itemType = itemType;
        PopupManager::GetPopup(PopupType::PurchaseItem)->OpenPopup();
        return;
    }
    UseItem();
}

void ItemBase::UseItem() { onUseItem.Invoke(itemType); }

}  // namespace plexo
