#pragma once
// The booster controller of the game scene: overlays, the freeze routine, the
// bar layout by difficulty and level, the level-start unlock check.
#include <cstdint>

#include "platform/engine/Math.h"
#include "progression/Event.h"
#include "progression/ItemDataModule.h"
#include "progression/ItemType.h"

namespace plexo {

class ItemManager {
public:
    virtual ~ItemManager() = default;

    static inline ItemDataModule itemData;
    static inline bool usingItem = false;     // a booster's effect is running
    static inline bool isOpen = false;        // a booster's highlight overlay is open
    static inline bool isScissors = false;    // scissors accept a swipe
    static inline bool lockBoosters = false;  // the level is about to end

    static inline Event<int32_t> onSetupLevelDifficult;
    static inline Event<ItemType> onFinishUseItem;
    static inline Event<ItemType, int32_t> OnClaimItem;
    static inline Event<engine::Vec2> onCutVora;  // screen position of the swipe
    static inline Event<> onLockBooster;

    // At every level start: opens the unlock popup for a booster that reaches
    // its unlock level while still locked.
    static void CheckLevelUnlockItem();

    void UseItem(ItemType type);
    void FreezeButton();
    void ShuffleButton();
    void MovesButton();
    void OnLockBoosters();
    void OnSetupLevelDifficult(int32_t difficulty);
    void OnUnlockItemAction(ItemType type, bool isLevelUnlock);
    void CutVora(engine::Vec2 position);

    bool levelLock = false;  // the last unlock came from reaching a level

    static void Reset();
};

}  // namespace plexo
