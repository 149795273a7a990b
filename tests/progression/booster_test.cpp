/*
 * Checks the boosters from the player's record to their effect on a level: locking, buying,
 * unlocking by level, and using scissors, freeze, shuffle and moves. A press goes to a booster
 * button, which opens either a purchase popup or an overlay in the item manager; confirming the
 * overlay starts the effect, and the count drops when the use is finished. Much of the state is
 * static (the record, the configuration, the game state, the clock's freeze flag), so the fixture
 * resets it and then wires the objects by hand before starting them. Time passes only when a test
 * runs frames.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ProgressionFixture.h"
#include "progression/ItemStorage.h"

namespace plexo {
namespace {

class BoosterTest : public testing::ProgressionTest {
protected:
    void SetUp() override {
        // The base set-up resets the world and the record, so it has to run before any node is
        // made here.
        ProgressionTest::SetUp();
        bar = testing::Make<TopUI>("TopUI");
        manager = testing::Make<ItemManager>("ItemManager");
        effect = testing::Make<ItemUnlockEffect>("ItemUnlockEffect");
        scissors = testing::Make<SiccorsItem>("ItemBase.Scissors");
        freeze = testing::Make<FreezeItem>("ItemBase.Freeze");
        shuffle = testing::Make<ShuffleItem>("ItemBase.Shuffle");
        moves = testing::Make<MovesItem>("ItemBase.Moves");
        purchase = testing::Make<PurchaseItemPopup>("PurchaseItemPopup");
        unlock = testing::Make<UnlockItemPopup>("UnlockItemPopup");
        // Both popups start hidden, and registering them by type lets the popup manager open them
        // later.
        purchase->node()->SetActive(false);
        unlock->node()->SetActive(false);
        PopupManager::Register(purchase, PopupType::PurchaseItem);
        PopupManager::Register(unlock, PopupType::UnlockItem);
        GameManager::generalConfig.freeze_config.time = 10;
        GameManager::generalConfig.move_config.move = 5;
        Coin_Config& prices = GameManager::generalConfig.coin_config;
        prices.scissors_price = 200;
        prices.freeze_price = 150;
        prices.shuffle_price = 100;
        prices.move_price = 150;
        // Enough for any one booster at these prices; tests about the limit set their own amount.
        CoinManager::totalCoin(1000);
        manager->topUI = bar;
        manager->itemUnlockEffect = effect;
        // The order matters: Button() finds a booster by its slot number in this list, so the list
        // has to follow ItemManager::Slot.
        manager->buttons = {scissors, freeze, shuffle, moves};
        // Start is called by hand once the configuration and the links are in place, the manager
        // first and then its buttons.
        manager->Start();
        for (ItemBase* b : manager->buttons) b->Start();
    }
    ItemBase& Button(ItemType t) { return *manager->buttons[ItemManager::Slot(t)]; }
    // Puts an unlocked booster with this count in the record. Every button is then refreshed,
    // because freeze and moves share a record entry and one write can change two buttons. The type
    // must be one that has an entry, since the slot is dereferenced unchecked.
    void Own(ItemType t, int n) {
        *ItemRecordSlot(t) = {n, false};
        for (ItemBase* b : manager->buttons) b->ConfigItem();
    }

    TopUI* bar = nullptr;
    ItemManager* manager = nullptr;
    ItemUnlockEffect* effect = nullptr;
    SiccorsItem* scissors = nullptr;
    FreezeItem* freeze = nullptr;
    ShuffleItem* shuffle = nullptr;
    MovesItem* moves = nullptr;
    PurchaseItemPopup* purchase = nullptr;
    UnlockItemPopup* unlock = nullptr;
};

TEST_F(BoosterTest, TheItemDataAssetLoadsWithEveryBooster) {
    ASSERT_EQ(ItemManager::itemData.items.size(), 4u);
    for (ItemType t : kBoosterTypes) {
        const ItemUnit& u = ItemManager::itemData.GetItemUnit(t);
        EXPECT_EQ(u.type, t);
        EXPECT_GT(u.unlockAmount, 0) << ItemTypeName(t);
        EXPECT_FALSE(u.description.empty());
    }
    EXPECT_EQ(ItemManager::itemData.GetButtonOnSprite(2), "booster_bg_veryhard");
    EXPECT_EQ(ItemManager::itemData.GetButtonOnSprite(7), "booster_bg_normal") << "unknown state: first entry";
    // A value without its own entry yields the scissors entry instead of failing.
    EXPECT_EQ(ItemManager::itemData.GetItemUnit(static_cast<ItemType>(3)).type, ItemType::Scissors);
}

TEST_F(BoosterTest, ANewPlayersBoostersAreLockedAndTakeNoPresses) {
    for (ItemBase* b : manager->buttons) {
        EXPECT_TRUE(b->locked);
        EXPECT_TRUE(b->lockObjectShown);
        EXPECT_FALSE(b->numbObjectShown);
        EXPECT_FALSE(b->interactable);
        EXPECT_EQ(b->bgSprite, "booster_bg_locked");
        // The press is made on a locked button and must change neither the popups nor the game
        // state.
        b->OnClick();
    }
    EXPECT_TRUE(OpenPopupNames().empty()) << "a locked booster never opens the purchase popup";
    EXPECT_EQ(GameManager::state, GameState::Play);
}

TEST_F(BoosterTest, FreezeAndMovesShareOneSlotOfTheRecord) {
    EXPECT_EQ(ItemRecordSlot(ItemType::Scissors), &DataManager::data.scissorItem);
    EXPECT_EQ(ItemRecordSlot(ItemType::Freeze), &DataManager::data.freezeItem);
    EXPECT_EQ(ItemRecordSlot(ItemType::Moves), &DataManager::data.freezeItem);
    EXPECT_EQ(ItemRecordSlot(ItemType::Shuffle), &DataManager::data.shuffleItem);
    // A type without a slot gives null, unlike the item data lookup, which falls back to an entry.
    EXPECT_EQ(ItemRecordSlot(static_cast<ItemType>(4)), nullptr);
}

TEST_F(BoosterTest, OwningNoneShowsPlusAndAPressOffersItForCoins) {
    // Unlocked with a count of zero is a different state from locked: the button takes the press,
    // and it leads to the offer.
    Own(ItemType::Shuffle, 0);
    EXPECT_EQ(shuffle->numbText, "+");
    shuffle->OnClick();
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"PurchaseItem"}));
    EXPECT_EQ(PurchaseItemPopup::itemType, ItemType::Shuffle);
    EXPECT_EQ(GameManager::state, GameState::Idle);
    EXPECT_EQ(purchase->coinText, "100");
    EXPECT_EQ(purchase->totalCoinText, "1000");
    // Opening the offer set the game to Idle; closing it without buying has to hand play back.
    purchase->ClosePopup();
    EXPECT_EQ(GameManager::state, GameState::Play);
}

TEST_F(BoosterTest, PricesComeFromTheCoinConfig) {
    struct Case {
        ItemType type;
        int price;
    };
    for (Case c : {Case{ItemType::Scissors, 200}, Case{ItemType::Freeze, 150}, Case{ItemType::Shuffle, 100},
                   Case{ItemType::Moves, 150}}) {
        EXPECT_EQ(ItemPrice(c.type), c.price) << ItemTypeName(c.type);
    }
    GameManager::generalConfig.coin_config = {};
    EXPECT_EQ(ItemPrice(ItemType::Scissors), 0) << "no coin_config: boosters cost nothing";
    // Set past the range rules: a price below zero would pay the player for buying.
    GameManager::generalConfig.coin_config.freeze_price = std::numeric_limits<int32_t>::min();
    GameManager::generalConfig.coin_config.move_price = std::numeric_limits<int32_t>::max();
    // Prices are held between 0 and the most coins a player can have, so the two extremes come out
    // as 0 and maxCoins.
    EXPECT_EQ(ItemPrice(ItemType::Freeze), 0);
    EXPECT_EQ(ItemPrice(ItemType::Moves), CoinManager::maxCoins);
}

TEST_F(BoosterTest, BuyingWithExactlyThePriceLeavesNothingAndGrantsTheUnlockAmount) {
    Own(ItemType::Scissors, 0);
    // Exactly the price of the scissors: a purchase must be allowed when coins equal the price,
    // and 200 - 200 leaves 0.
    CoinManager::totalCoin(200);
    scissors->OnClick();
    // Buying takes the coins and swaps the offer for the unlock popup. The booster itself is
    // granted by the claim that follows, so a purchase takes both steps.
    purchase->BuyItem();
    EXPECT_EQ(CoinManager::totalCoin(), 0);
    EXPECT_EQ(DataManager::data.totalCoin, 0);
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"UnlockItem"}));
    EXPECT_EQ(unlock->itemNameText, "Scissors");
    EXPECT_FALSE(UnlockItemPopup::isLevelUnlock);
    unlock->Claim();
    const int amount = ItemManager::itemData.GetItemUnit(ItemType::Scissors).unlockAmount;
    EXPECT_EQ(scissors->numb, amount) << "granted the unlock amount, not one";
    EXPECT_EQ(DataManager::data.scissorItem, (ItemModule{amount, false}));
    EXPECT_FALSE(manager->tutorialShown) << "a purchase never shows the tutorial";
    EXPECT_EQ(GameManager::state, GameState::Play);
    // The claim's effect runs over frames; a second is enough for its images to land.
    Seconds(1);
    EXPECT_EQ(effect->landed, ItemUnlockEffect::kImages);
}

TEST_F(BoosterTest, TooFewCoinsBuysNothingAndTheOfferStays) {
    Own(ItemType::Moves, 0);
    // Less than the 150 that moves cost, so neither the coins nor the count may change.
    CoinManager::totalCoin(100);
    moves->OnClick();
    purchase->BuyItem();
    EXPECT_EQ(CoinManager::totalCoin(), 100);
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"PurchaseItem"}));
    EXPECT_EQ(moves->numb, 0);
}

TEST_F(BoosterTest, ALevelUnlockOpensThePopupOnlyForALockedBooster) {
    GameManager::generalConfig.difficult_level = 2;
    // The check depends on the level, the difficulty and the lock together; the rest of this test
    // changes these to show when no popup opens.
    DataManager::data.currentLevel = 5;  // scissors unlock at 5 on difficulty 2 in the asset
    ItemManager::CheckLevelUnlockItem();
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"UnlockItem"}));
    EXPECT_EQ(UnlockItemPopup::itemType, ItemType::Scissors);
    EXPECT_TRUE(UnlockItemPopup::isLevelUnlock);
    unlock->Claim();
    EXPECT_FALSE(scissors->locked);
    EXPECT_TRUE(manager->tutorialShown);
    EXPECT_EQ(GameManager::state, GameState::UseItem) << "the tutorial waits for the booster press";
    EXPECT_EQ(manager->buttonHolder[0], ItemManager::Holder::Tutorial);
    // The claim clears the flag, so that a later purchase is not taken for a level unlock.
    EXPECT_FALSE(UnlockItemPopup::isLevelUnlock);

    // The game is in UseItem at this point, yet the press is accepted: it ends the tutorial and
    // opens the cut overlay.
    scissors->OnClick();
    EXPECT_FALSE(manager->tutorialShown);
    EXPECT_TRUE(manager->hightlightCut);

    PopupManager::Reset();
    // The reset above drops the registrations, so the popup is registered again; otherwise an
    // empty list would prove nothing.
    PopupManager::Register(unlock, PopupType::UnlockItem);
    ItemManager::CheckLevelUnlockItem();
    EXPECT_TRUE(OpenPopupNames().empty()) << "already unlocked";
    GameManager::generalConfig.difficult_level = 0;
    // Locked again on purpose, so that the difficulty is the one reason left for no popup.
    DataManager::data.scissorItem.isLock = true;
    ItemManager::CheckLevelUnlockItem();
    EXPECT_TRUE(OpenPopupNames().empty()) << "another difficulty's unlock level";
}

TEST_F(BoosterTest, APressOpensTheOverlayAndFreezesTheClockAndASecondPressCloses) {
    struct Case {
        ItemType type;
        // A pointer to the manager's flag for this overlay, so one loop can check three different
        // fields.
        bool ItemManager::*overlay;
    };
    for (Case c : {Case{ItemType::Freeze, &ItemManager::highlightFreeze},
                   Case{ItemType::Shuffle, &ItemManager::highlightShuffle},
                   Case{ItemType::Moves, &ItemManager::highlightMoves}}) {
        Own(c.type, 2);
        Button(c.type).OnClick();
        EXPECT_TRUE((*manager).*c.overlay) << ItemTypeName(c.type);
        EXPECT_TRUE(ItemManager::isOpen);
        EXPECT_TRUE(TopUI::isFreezed);
        EXPECT_EQ(GameManager::state, GameState::UseItem);
        EXPECT_EQ(manager->buttonHolder[ItemManager::Slot(c.type)], ItemManager::Holder::Overlay);
        // The second press cancels: the clock runs again, the button goes back to the bar, and the
        // count stays at 2.
        Button(c.type).OnClick();
        EXPECT_FALSE((*manager).*c.overlay);
        EXPECT_FALSE(ItemManager::isOpen);
        EXPECT_FALSE(TopUI::isFreezed);
        EXPECT_EQ(GameManager::state, GameState::Play);
        EXPECT_EQ(manager->buttonHolder[ItemManager::Slot(c.type)], ItemManager::Holder::Bar);
        EXPECT_EQ(Button(c.type).numb, 2) << "nothing used";
    }
}

TEST_F(BoosterTest, FreezeHoldsTheClockForTheConfiguredSecondsThenCostsOne) {
    Own(ItemType::Freeze, 2);
    SetLimits({.HasTimeLimit = true, .TimeLimit = 60});
    bar->ConfigLevel();
    VoraManager::isStart = true;
    bar->StartCountTime();
    Seconds(3);
    ASSERT_EQ(bar->time(), 57);
    // The press opens the overlay and stops the clock; the button inside it starts the ten
    // seconds. Play resumes during the effect while the clock stays frozen.
    freeze->OnClick();
    manager->FreezeButton();
    EXPECT_TRUE(ItemManager::usingItem);
    EXPECT_EQ(GameManager::state, GameState::Play);
    EXPECT_TRUE(manager->freezeEffectShown);
    freeze->OnClick();
    EXPECT_FALSE(manager->highlightFreeze) << "buttons ignore presses while the effect runs";
    // Five of ten seconds leave the bar half full. With 4.9 more the effect is at 9.9 seconds and
    // still holds, and the 0.2 after that takes it past the end.
    Seconds(5);
    EXPECT_NEAR(manager->timeBarFill, 0.5f, 0.02f);
    EXPECT_NEAR(manager->freezeEffectAlpha, 1.0f, 0.05f) << "faded in over the first half second";
    Seconds(4.9f);
    EXPECT_EQ(bar->time(), 57);
    EXPECT_TRUE(TopUI::isFreezed);
    Seconds(0.2f);
    EXPECT_FALSE(TopUI::isFreezed);
    EXPECT_FALSE(ItemManager::usingItem);
    EXPECT_FALSE(manager->freezeEffectShown);
    // The booster is charged when the effect ends, in the button and in the record alike.
    EXPECT_EQ(freeze->numb, 1);
    EXPECT_EQ(DataManager::data.freezeItem.Numb, 1);
    // The clock carries on from the 57 it was held at, not from where it would have been.
    Seconds(1);
    EXPECT_EQ(bar->time(), 56);
}

TEST_F(BoosterTest, AWinEndsTheFreezeEarly) {
    Own(ItemType::Freeze, 1);
    freeze->OnClick();
    manager->FreezeButton();
    Seconds(2);
    GameManager::state = GameState::Win;
    // The running effect notices the win on a later frame, so a few frames are needed. The booster
    // is still charged, though only 2 of its 10 seconds were used.
    Frames(2);
    EXPECT_FALSE(ItemManager::usingItem);
    EXPECT_FALSE(TopUI::isFreezed);
    EXPECT_EQ(freeze->numb, 0);
}

TEST_F(BoosterTest, MovesAddTheConfiguredMovesAndCostOne) {
    Own(ItemType::Moves, 3);
    SetLimits({.HasMoveCount = true, .MoveCount = 20});
    bar->ConfigLevel();
    bar->moves(4);
    moves->OnClick();
    manager->MovesButton();
    // The configured 5 are added to the 4 that are left, giving 9; the level's limit of 20 plays
    // no part. The count drops at once, with no frames run.
    EXPECT_EQ(bar->moves(), 9);
    EXPECT_EQ(moves->numb, 2);
    // The record entry is the one named for freeze, because moves have none of their own.
    EXPECT_EQ(DataManager::data.freezeItem.Numb, 2);
    EXPECT_EQ(GameManager::state, GameState::Play);
    EXPECT_FALSE(ItemManager::isOpen);
    EXPECT_FALSE(TopUI::isFreezed);
}

TEST_F(BoosterTest, TheFreezeButtonFollowsAMovesClaimAtTheNextLevel) {
    Own(ItemType::Moves, 0);
    DataManager::data.freezeItem.isLock = true;
    for (ItemBase* b : manager->buttons) b->ConfigItem();
    // The claim writes the shared entry, so the record now unlocks both boosters, but the freeze
    // button goes on showing its old state until something refreshes it.
    ItemManager::OnClaimItem.Invoke(ItemType::Moves, 2);
    EXPECT_EQ(moves->numb, 2);
    EXPECT_TRUE(freeze->locked) << "only the claimed kind's button changes at once";
    // Setting up a level refreshes the buttons from the record, which is where the freeze button
    // catches up.
    ItemManager::onSetupLevelDifficult.Invoke(1);
    EXPECT_FALSE(freeze->locked);
    EXPECT_EQ(freeze->numb, 2);
}

TEST_F(BoosterTest, ButtonsMadeBeforeTheRecordLoadsShowTheLoadedRecord) {
    storage::Settings store;
    store.SetString(DataManager::dataKey, R"({"scissorItem":{"Numb":4,"isLock":false},"freezeItem":{"Numb":0,"isLock":true}})");
    DataManager::store = &store;
    // Loading replaces the record after the buttons were started, so they have to refresh
    // themselves without another Start. The stored text has no shuffle entry, and that button
    // shows a count of zero.
    DataManager::LoadData();
    EXPECT_FALSE(scissors->locked);
    EXPECT_EQ(scissors->numbText, "4");
    EXPECT_TRUE(freeze->locked);
    EXPECT_EQ(shuffle->numb, 0);
    // The store is a local object, so the static pointer to it must be cleared before the test
    // returns.
    DataManager::store = nullptr;
}

TEST_F(BoosterTest, ScissorsArmAfterAFifthOfASecondAndTheCutReturnsToPlay) {
    Own(ItemType::Scissors, 1);
    scissors->OnClick();
    EXPECT_TRUE(manager->hightlightCut);
    EXPECT_TRUE(TopUI::isFreezed);
    EXPECT_FALSE(ItemManager::isScissors);
    // A fifth of a second is 12 frames of 1/60: after 11 the scissors are not armed, and the
    // twelfth arms them. The overlay and the frozen clock come at once.
    Frames(11);
    EXPECT_FALSE(ItemManager::isScissors);
    Frames(1);
    EXPECT_TRUE(ItemManager::isScissors);
    EXPECT_EQ(GameManager::state, GameState::UseItem);
    // The cut closes the overlay and returns to play straight away, but the use is still open, and
    // the count does not drop until the finish event.
    ItemManager::onCutVora.Invoke({1.0f, 2.0f});
    EXPECT_TRUE(ItemManager::usingItem);
    EXPECT_FALSE(ItemManager::isScissors);
    EXPECT_FALSE(ItemManager::isOpen);
    EXPECT_FALSE(manager->hightlightCut);
    EXPECT_EQ(GameManager::state, GameState::Play);
    // The cutter finishes the use.
    ItemManager::onFinishUseItem.Invoke(ItemType::Scissors);
    EXPECT_EQ(scissors->numb, 0);
}

TEST_F(BoosterTest, TheLastRopeClosesAnOpenOverlay) {
    for (ItemType t : {ItemType::Scissors, ItemType::Moves}) {
        Own(t, 1);
        Button(t).OnClick();
        // Long enough for the scissors to arm (12 frames), so the lock also has to undo an armed
        // cut.
        Frames(15);
        // The flag is set before the event, and it keeps refusing presses after the overlay has
        // closed.
        ItemManager::lockBoosters = true;
        ItemManager::onLockBooster.Invoke();
        EXPECT_FALSE(ItemManager::isOpen) << ItemTypeName(t);
        EXPECT_FALSE(manager->hightlightCut);
        EXPECT_FALSE(manager->highlightMoves);
        EXPECT_FALSE(TopUI::isFreezed);
        EXPECT_EQ(GameManager::state, GameState::Play);
        Button(t).OnClick();
        EXPECT_FALSE(ItemManager::isOpen) << "locked until the next level load";
        // Lifted again so that the next booster in the loop can open its overlay.
        ItemManager::lockBoosters = false;
    }
}

TEST_F(BoosterTest, TheBarLayoutFollowsDifficultyAndLevel) {
    struct Case {
        int difficulty;
        int level;
        bool freezeShown;
        bool movesShown;
        float x0;
    };
    // Either side of the switch for two difficulties: on 0 the freeze button appears from level
    // 730, on 1 the moves button gives way to freeze after level 500.
    for (Case c : {Case{0, 729, false, false, -150.0f}, Case{0, 730, true, false, -250.0f},
                   Case{1, 500, false, true, 0.0f}, Case{1, 501, true, false, 0.0f}}) {
        // Cleared for each case, so that a value left by the previous one cannot pass the checks.
        // On difficulty 1 the first position stays at the zero set here.
        manager->freezeItemShown = false;
        manager->movesItemShown = false;
        manager->itemRects = {};
        DataManager::data.currentLevel = c.level;
        ItemManager::onSetupLevelDifficult.Invoke(c.difficulty);
        EXPECT_EQ(manager->freezeItemShown, c.freezeShown) << c.difficulty << "/" << c.level;
        EXPECT_EQ(manager->movesItemShown, c.movesShown) << c.difficulty << "/" << c.level;
        EXPECT_FLOAT_EQ(manager->itemRects[0].x, c.x0);
        if (c.difficulty == 0) {
            // The bar is symmetric about its middle: with the first button at -250 the fourth is
            // at 250, and at -150 it is at 150.
            EXPECT_FLOAT_EQ(manager->itemRects[3].x, -c.x0);
            EXPECT_FLOAT_EQ(manager->itemRects[3].y, 197.0f);
            EXPECT_FLOAT_EQ(manager->itemRects[5].y, 228.78f);
            EXPECT_FALSE(manager->levelUnlockFreezeShown);
        }
    }
}

}  // namespace
}  // namespace plexo
