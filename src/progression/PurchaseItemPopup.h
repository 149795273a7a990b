#pragma once
// Offers one booster for coins when the player presses a booster they own none of.
#include <string>

#include "progression/PopupStateChange.h"
#include "progression/ItemType.h"

namespace plexo {

class PurchaseItemPopup : public PopupStateChange {
public:
    static inline ItemType itemType = ItemType::Scissors;  // set by the booster button

    void OpenPopup() override;   // state Idle
    void ClosePopup() override;  // state Play
    void ConfigItem();
    // The button: buys at the kind's price when the balance allows.
    void BuyItem();

    std::string totalCoinText;
    std::string coinText;  // the price
    std::string titleTextImg;
    std::string iconImg;
    std::string description;

    static void Reset() { itemType = ItemType::Scissors; }
};

}  // namespace plexo
