#pragma once
// Presents a booster that just became available (bought, or its unlock level
// reached); claiming it grants the unlock amount.
#include <string>

#include "progression/PopupStateChange.h"
#include "progression/Event.h"
#include "progression/ItemType.h"

namespace plexo {

class UnlockItemPopup : public PopupStateChange {
public:
    static inline ItemType itemType = ItemType::Scissors;
    static inline bool isLevelUnlock = false;
    static inline Event<ItemType, bool> onUnlockItem;

    void OpenPopup() override;   // state Idle
    void ClosePopup() override;  // state Play
    // The button.
    void Claim();

    std::string itemNameText;
    std::string iconImg;
    std::string description;

    static void Reset() {
        itemType = ItemType::Scissors;
        isLevelUnlock = false;
        onUnlockItem.Clear();
    }
};

}  // namespace plexo
