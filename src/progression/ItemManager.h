#pragma once
// The booster controller of the game scene: highlight overlays, the freeze
// routine, the bar layout by difficulty and level, the unlock tutorial and the
// level-start unlock check.
#include <array>
#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "progression/Event.h"
#include "progression/ItemDataModule.h"
#include "progression/ItemType.h"
#include "progression/ItemUnlockEffect.h"

namespace plexo {

class ItemBase;
class ScissorsCut;
class TopUI;

// Lives on a node that stays active for the whole game scene, so the freeze
// and scissors routines run whenever a level needs them.
class ItemManager : public engine::Behaviour {
public:
    ~ItemManager() override;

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

    static constexpr float scissorsArmDelay = 0.2f;  // seconds before a swipe cuts

    // Once, when the scene starts: loads the item data, then follows the unlock
    // popup, the level set-up, the booster buttons, the cut and the lock events.
    void Start() override;

    // At every change into Play: opens the unlock popup for a booster that
    // reaches its unlock level while still locked.
    static void CheckLevelUnlockItem();

    void UseItem(ItemType type);
    void UseFreeze(bool open);
    void UseShuffle(bool open);
    void UseMoves(bool open);
    // The confirm buttons inside the overlays.
    void FreezeButton();
    void ShuffleButton();
    void MovesButton();
    void OnLockBoosters();
    void OnSetupLevelDifficult(int32_t difficulty);
    void OnUnlockItemAction(ItemType type, bool isLevelUnlock);
    void CutVora(engine::Vec2 position);

    bool levelLock = false;  // the last unlock came from reaching a level

    // Scene references: the four booster buttons in slot order (Scissors,
    // Freeze, Shuffle, Moves), the level bar and the scissors cutter.
    std::array<ItemBase*, 4> buttons{};
    TopUI* topUI = nullptr;
    ScissorsCut* scissorsCut = nullptr;
    ItemUnlockEffect* itemUnlockEffect = nullptr;

    // Where a booster button or count label sits now.
    enum class Holder { Bar, Overlay, Tutorial };
    std::array<Holder, 4> buttonHolder{};  // by slot
    std::array<Holder, 3> labelHolder{};   // [0] scissors, [1] freeze and moves, [2] shuffle

    // What the controller shows.
    bool hightlightCut = false;
    bool highlightFreeze = false;
    bool highlightShuffle = false;
    bool highlightMoves = false;
    bool levelUnlockFreezeShown = true;
    bool freezeItemShown = false;  // freezeItemObject
    bool numbFreezeShown = false;
    bool movesItemShown = false;   // movesItemObject
    std::array<engine::Vec2, 6> itemRects{};
    bool freezeEffectShown = false;
    float freezeEffectAlpha = 0.0f;
    bool timeBarShown = false;  // the bar's frame
    float timeBarFill = 1.0f;
    bool tutorialShown = false;
    engine::Vec3 handTutPosition;

    static int Slot(ItemType type) { return ItemUnlockEffect::Slot(type); }
    static int LabelIndex(ItemType type);

    static void Reset();

private:
    engine::Routine UseCut(bool open);
    engine::Routine FreezeTimeRoutine();
    void MoveToOverlay(ItemType type);
    void ReturnToBar(ItemType type);

    std::array<uint64_t, 5> subs_{};
};

}  // namespace plexo
