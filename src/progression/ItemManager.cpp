/*
 * Carries a booster from the button press to the end of its effect. A press arrives through
 * ItemBase::onUseItem, and UseItem flips the shared isOpen flag to open or close that booster's
 * overlay. Confirming inside the overlay, or a cut, clears isOpen and raises usingItem or applies
 * the effect at once. Start has to load itemData before the buttons read their sprites from it.
 */
#include "progression/ItemManager.h"

#include "game/GlobalValues.h"
#include "game/ScissorsCut.h"
#include "platform/engine/Time.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/ItemBase.h"
#include "progression/ItemStorage.h"
#include "progression/PopupManager.h"
#include "progression/TopUI.h"
#include "progression/UnlockItemPopup.h"
#include "services/RecordRanges.h"

namespace plexo {

ItemManager::~ItemManager() {
    if (subs_[0]) UnlockItemPopup::onUnlockItem.Remove(subs_[0]);
    if (subs_[1]) onSetupLevelDifficult.Remove(subs_[1]);
    if (subs_[2]) ItemBase::onUseItem.Remove(subs_[2]);
    if (subs_[3]) onCutVora.Remove(subs_[3]);
    if (subs_[4]) onLockBooster.Remove(subs_[4]);
}

void ItemManager::Start() {
    itemData = ItemDataModule::Load();
    // The first id stands for all five: a second Start reloads the data but does not subscribe
    // twice.
    if (subs_[0]) return;
    subs_[0] = UnlockItemPopup::onUnlockItem.Add([this](ItemType t, bool level) { OnUnlockItemAction(t, level); });
    subs_[1] = onSetupLevelDifficult.Add([this](int32_t d) { OnSetupLevelDifficult(d); });
    subs_[2] = ItemBase::onUseItem.Add([this](ItemType t) { UseItem(t); });
    subs_[3] = onCutVora.Add([this](engine::Vec2 p) { CutVora(p); });
    subs_[4] = onLockBooster.Add([this] { OnLockBoosters(); });
}

int ItemManager::LabelIndex(ItemType type) {
    switch (type) {
        case ItemType::Scissors: return 0;
        case ItemType::Freeze:
        // Freeze and Moves share one count label, as they share one record slot.
        case ItemType::Moves: return 1;
        case ItemType::Shuffle: return 2;
    }
    return 1;
}

void ItemManager::MoveToOverlay(ItemType type) {
    buttonHolder[Slot(type)] = Holder::Overlay;
    labelHolder[LabelIndex(type)] = Holder::Overlay;
}

void ItemManager::ReturnToBar(ItemType type) {
    labelHolder[LabelIndex(type)] = Holder::Bar;
    buttonHolder[Slot(type)] = Holder::Bar;
}

void ItemManager::UseItem(ItemType type) {
    // A toggle: pressing the same button again while its overlay is open closes it.
    isOpen = !isOpen;
    // After a level unlock the button sits in the tutorial holder, and the first press ends the
    // tutorial. levelLock stays set until the next unlock, so this also runs on later presses; the
    // overlay code then places the button anew.
    if (levelLock) {
        tutorialShown = false;
        buttonHolder[Slot(type)] = Holder::Bar;
    }
    switch (type) {
        case ItemType::Scissors:
            // Drops a UseCut still in its delay. Otherwise opening and closing within 0.2 seconds
            // would arm the scissors after the overlay had gone.
            StopAllRoutines();
            StartRoutine(UseCut(isOpen));
            break;
        case ItemType::Freeze: UseFreeze(isOpen); break;
        case ItemType::Shuffle: UseShuffle(isOpen); break;
        case ItemType::Moves: UseMoves(isOpen); break;
    }
}

// Moves the overlay flag, button, label, level timer and game state together, so that closing
// undoes all that opening did. The count is not touched.
static void OpenOrClose(ItemManager& m, ItemType type, bool& overlay, bool open) {
    overlay = open;
    if (open) {
        // The button and its count stay lit above the overlay.
        m.buttonHolder[ItemManager::Slot(type)] = ItemManager::Holder::Overlay;
        m.labelHolder[ItemManager::LabelIndex(type)] = ItemManager::Holder::Overlay;
        TopUI::isFreezed = true;
        GameLinks::State(GameState::UseItem);
    } else {
        m.labelHolder[ItemManager::LabelIndex(type)] = ItemManager::Holder::Bar;
        m.buttonHolder[ItemManager::Slot(type)] = ItemManager::Holder::Bar;
        TopUI::isFreezed = false;
        GameLinks::State(GameState::Play);
    }
}

void ItemManager::UseFreeze(bool open) { OpenOrClose(*this, ItemType::Freeze, highlightFreeze, open); }
void ItemManager::UseShuffle(bool open) { OpenOrClose(*this, ItemType::Shuffle, highlightShuffle, open); }
void ItemManager::UseMoves(bool open) { OpenOrClose(*this, ItemType::Moves, highlightMoves, open); }

engine::Routine ItemManager::UseCut(bool open) {
    // Disarmed before the wait, so a swipe counts only once the delay has passed. Closing has no
    // wait and takes effect at once.
    isScissors = false;
    TopUI::isFreezed = open;
    hightlightCut = open;
    if (open) {
        MoveToOverlay(ItemType::Scissors);
        // A short delay so the press that opened the overlay is not a swipe.
        co_await engine::Wait(scissorsArmDelay);
        isScissors = true;
        GameLinks::State(GameState::UseItem);
    } else {
        ReturnToBar(ItemType::Scissors);
        GameLinks::State(GameState::Play);
    }
}

void ItemManager::CutVora(engine::Vec2 position) {
    // Raised first, so the buttons ignore presses from here on. It is still up when this method
    // returns, unless the cutter lowers it.
    usingItem = true;
    isScissors = false;
    TopUI::isFreezed = false;
    GameLinks::State(GameState::Play);
    hightlightCut = false;
    ReturnToBar(ItemType::Scissors);
    if (scissorsCut) scissorsCut->CutVora(position);
    isOpen = false;
}

void ItemManager::FreezeButton() {
    // Cleared before the effect runs, so OnLockBoosters returns early and does not stop a running
    // freeze.
    isOpen = false;
    StartRoutine(FreezeTimeRoutine());
}

engine::Routine ItemManager::FreezeTimeRoutine() {
    usingItem = true;
    highlightFreeze = false;
    labelHolder[LabelIndex(ItemType::Freeze)] = Holder::Bar;
    GameLinks::State(GameState::Play);
    buttonHolder[Slot(ItemType::Freeze)] = Holder::Bar;
    freezeEffectShown = true;
    timeBarShown = true;
    const float maxTime = static_cast<float>(GameLinks::Config().freeze_config.time);
    // The effect fades in and out over half a second each. With a time of 10, alpha is 0.5 at t =
    // 0.25 and again at t = 9.75, and between 0.5 and 9.5 it keeps its last fade-in value. The bar
    // is at 0.75 when t = 2.5. A time of 0 skips the loop, yet the booster is still spent.
    const float endTime = maxTime - 0.5f;
    float t = 0.0f;
    timeBarFill = 1.0f;
    freezeEffectAlpha = 0.0f;
    // One step per frame; the level timer stays frozen (set when the overlay opened).
    while (t < maxTime) {
        if (t <= 0.5f) freezeEffectAlpha = 2.0f * t;
        if (t > endTime) freezeEffectAlpha = 2.0f * (maxTime - t);
        timeBarFill = 1.0f - t / maxTime;
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
        // A win cuts the freeze short, but the clean-up below still runs and the booster still
        // counts as used.
        if (GameLinks::State() == GameState::Win) break;
    }
    timeBarShown = false;
    freezeEffectAlpha = 0.0f;
    freezeEffectShown = false;
    TopUI::isFreezed = false;
    usingItem = false;
    // Sent last, once usingItem is down; the Freeze button answers by taking one off its count.
    onFinishUseItem.Invoke(ItemType::Freeze);
}

void ItemManager::ShuffleButton() {
    GameLinks::Shuffle();
    highlightShuffle = false;
    ReturnToBar(ItemType::Shuffle);
    // Stays up on return, so ItemBase::OnClick ignores presses until it is lowered.
    usingItem = true;
    isOpen = false;
}

void ItemManager::MovesButton() {
    highlightMoves = false;
    ReturnToBar(ItemType::Moves);
    if (topUI)
        topUI->moves(ranges::AddSaturated(topUI->moves(), GameLinks::Config().move_config.move));
    isOpen = false;
    TopUI::isFreezed = false;
    GameLinks::State(GameState::Play);
    // The moves are added at once, so nothing keeps running and the finish event can follow
    // directly.
    usingItem = false;
    onFinishUseItem.Invoke(ItemType::Moves);
}

void ItemManager::OnLockBoosters() {
    // With no overlay open there is nothing to close, and a running effect is left alone.
    if (!isOpen) return;
    isOpen = false;
    StopAllRoutines();
    // isOpen does not tell which overlay is open, so all four are closed. StopAllRoutines comes
    // first, or a pending UseCut could arm the scissors afterwards.
    StartRoutine(UseCut(false));
    UseFreeze(false);
    UseShuffle(false);
    // The moves overlay closes too, or it would stay over the won level.
    UseMoves(false);
}

void ItemManager::OnSetupLevelDifficult(int32_t difficulty) {
    const int32_t level = GameLinks::CurrentLevel();
    // From levelUnlockTimer on, Freeze is shown and the rects spread from 150 to 250 either side.
    // The last two keep their offsets of 61 and 60: -250 + 61 = -189 and 250 + 60 = 310.
    if (difficulty <= 0) {
        levelUnlockFreezeShown = false;
        const bool wide = level >= GlobalValues::levelUnlockTimer;
        freezeItemShown = wide;
        numbFreezeShown = wide;
        const float x0 = wide ? -250.0f : -150.0f;
        const float x1 = wide ? 250.0f : 150.0f;
        itemRects[0] = {x0, 0.0f};
        itemRects[1] = {x1, 0.0f};
        itemRects[2] = {x0, 197.0f};
        itemRects[3] = {x1, 197.0f};
        itemRects[4] = {wide ? -189.0f : -89.0f, 228.78f};
        itemRects[5] = {wide ? 310.0f : 210.0f, 228.78f};
    } else if (difficulty == 1) {
        const bool freeze = level >= GlobalValues::levelUnlockTimerForMoves;
        freezeItemShown = freeze;
        movesItemShown = !freeze;
    }
}

void ItemManager::OnUnlockItemAction(ItemType type, bool isLevelUnlock) {
    if (itemUnlockEffect) itemUnlockEffect->StartEffect(type);
    levelLock = isLevelUnlock;
    if (!isLevelUnlock) return;
    tutorialShown = true;
    GameLinks::State(GameState::UseItem);
    // UseItem puts the button back in the bar on the next press.
    buttonHolder[Slot(type)] = Holder::Tutorial;
    if (itemUnlockEffect) {
        engine::Vec3 at = itemUnlockEffect->targetPoints[Slot(type)];
        handTutPosition = {at.x, at.y, at.z + 0.5f};
    }
}

void ItemManager::CheckLevelUnlockItem() {
    const int32_t difficulty = GameLinks::Config().difficult_level;
    const int32_t level = GameLinks::CurrentLevel();
    for (const UnlockData& u : itemData.unlockDatas) {
        if (u.difficulty != difficulty) continue;
        for (const ItemUnlockData& d : u.itemUnlockDatas) {
            if (d.levelUnlock != level) continue;
            ItemModule* slot = ItemRecordSlot(d.type);
            // This check runs at each change into Play, so a booster already unlocked must be
            // passed over. Unlocking Freeze also settles Moves, since both read the same lock.
            if (!slot || !slot->isLock) continue;
            UnlockItemPopup::itemType = d.type;
            UnlockItemPopup::isLevelUnlock = true;
            PopupManager::GetPopup(PopupType::UnlockItem)->OpenPopup();
        }
    }
}

// Static state outlives the scene, so it is cleared by hand. A manager started earlier keeps its
// ids and will not subscribe again; a new one is needed.
void ItemManager::Reset() {
    itemData = ItemDataModule{};
    usingItem = false;
    isOpen = false;
    isScissors = false;
    lockBoosters = false;
    onSetupLevelDifficult.Clear();
    onFinishUseItem.Clear();
    OnClaimItem.Clear();
    onCutVora.Clear();
    onLockBooster.Clear();
}

}  // namespace plexo
