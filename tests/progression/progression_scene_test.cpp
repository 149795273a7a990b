#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "game/GameplayController.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo {
namespace {

// The screens' half of the game scene with its UI, pressed through button names.
class ProgressionSceneTest : public testing::ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        gameplay = testing::Make<GameplayController>("GameplayController");
        // No links: the bars follow the game manager's gameplay view.
        scene = std::make_unique<ProgressionScene>();
        gameplay->setting = scene->settingButton();
        gameplay->replay = scene->replayButton();
        gameplay->botUI = scene->boosterBar();
        gm = testing::Make<GameManager>("GameManager");
        gm->topUI = scene->topUI;
        gm->homeManager = scene->homeManager;
        gm->gameController = gameplay;
        ASSERT_EQ(GameManager::Instance(), gm);
        scene->Start();
        canvasNode = scene->canvasNode();
        CoinManager::totalCoin(1000);
        scene->homeManager->CloseHomeScene();
        scene->Sync();
    }
    void TearDown() override {
        scene.reset();
        ProgressionTest::TearDown();
    }
    void Run(float seconds) {
        Seconds(seconds);
        scene->Sync();
    }
    std::vector<std::string> Buttons() const {
        std::vector<std::string> keys;
        for (ui::Button* b : ui::EventSystem::PressableButtons()) keys.push_back(b->Key());
        return keys;
    }
    bool Has(const std::string& key) const {
        auto keys = Buttons();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    bool Click(const std::string& key) {
        std::string error;
        bool ok = ui::EventSystem::Click(key, &error);
        EXPECT_TRUE(ok) << error;
        scene->Sync();
        return ok;
    }
    std::string TextOf(const char* name) const {
        for (ui::Text* t : canvasNode->GetBehavioursInChildren<ui::Text>())
            if (t->node()->name == name) return t->PlainText();
        return "<hidden>";
    }

    GameplayController* gameplay = nullptr;
    GameManager* gm = nullptr;
    std::unique_ptr<ProgressionScene> scene;
    engine::Node* canvasNode = nullptr;
};

TEST_F(ProgressionSceneTest, TheLevelBarShowsTheLevelAndItsLimits) {
    DataManager::data.currentLevel = 7;
    SetLimits({.HasTimeLimit = true, .TimeLimit = 75});
    scene->topUI->ConfigLevel();
    scene->Sync();
    EXPECT_EQ(TextOf("TopUI.levelText"), "Level 7");
    EXPECT_EQ(TextOf("TopUI.timeText"), "01:15");
    EXPECT_EQ(TextOf("TopUI.moveText"), "<hidden>");
    EXPECT_TRUE(Has("TopUI.Setting"));
    EXPECT_TRUE(Has("TopUI.Replay"));
    EXPECT_FALSE(Has("ItemBase.OnClick Scissors")) << "locked boosters take no presses";

    gameplay->setting->SetActive(false);  // level 1 is played without the bar's buttons
    scene->Sync();
    EXPECT_FALSE(Has("TopUI.Setting"));
}

TEST_F(ProgressionSceneTest, AFreezeIsUsedThroughItsOverlay) {
    GameManager::generalConfig.freeze_config.time = 10;
    DataManager::data.freezeItem = {1, false};
    for (ItemBase* b : scene->boosters) b->ConfigItem();
    scene->Sync();
    EXPECT_EQ(TextOf("ItemBase.numbText.Freeze"), "1");
    ASSERT_TRUE(Click("ItemBase.OnClick Freeze"));
    EXPECT_EQ(GameManager::state, GameState::UseItem);
    // The overlay covers the bar; the booster itself stays pressable above it.
    EXPECT_TRUE(Has("ItemManager.FreezeButton"));
    EXPECT_TRUE(Has("ItemBase.OnClick Freeze"));
    EXPECT_FALSE(Has("TopUI.Setting"));
    ASSERT_TRUE(Click("ItemManager.FreezeButton"));
    EXPECT_EQ(GameManager::state, GameState::Play);
    EXPECT_TRUE(ItemManager::usingItem);
    Run(0.5f);
    ASSERT_TRUE(Click("ItemBase.OnClick Freeze"));
    EXPECT_FALSE(scene->itemManager->highlightFreeze) << "presses are ignored while the freeze runs";
    EXPECT_TRUE(OpenPopupNames().empty());
    Run(10.0f);
    EXPECT_FALSE(ItemManager::usingItem);
    EXPECT_EQ(TextOf("ItemBase.numbText.Freeze"), "+");
}

TEST_F(ProgressionSceneTest, BuyingABoosterRunsThroughBothPopups) {
    GameManager::generalConfig.coin_config.shuffle_price = 300;
    DataManager::data.shuffleItem = {0, false};
    for (ItemBase* b : scene->boosters) b->ConfigItem();
    scene->Sync();
    ASSERT_TRUE(Click("ItemBase.OnClick Shuffle"));
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"PurchaseItem"}));
    EXPECT_EQ(TextOf("PurchaseItemPopup.coinText"), "300");
    EXPECT_FALSE(Has("ItemBase.OnClick Scissors")) << "the popup covers the bar";
    ASSERT_TRUE(Click("PurchaseItemPopup.BuyItem"));
    EXPECT_EQ(CoinManager::totalCoin(), 700);
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"UnlockItem"}));
    EXPECT_EQ(TextOf("UnlockItemPopup.itemNameText"), "Shuffle");
    ASSERT_TRUE(Click("UnlockItemPopup.Claim"));
    EXPECT_TRUE(OpenPopupNames().empty());
    EXPECT_EQ(GameManager::state, GameState::Play);
    EXPECT_EQ(TextOf("ItemBase.numbText.Shuffle"), "2");
}

TEST_F(ProgressionSceneTest, TheSceneChangeCoverBlocksEveryButton) {
    SetLimits({});
    scene->topUI->ConfigLevel();
    scene->Sync();
    ASSERT_TRUE(Click("TopUI.Replay"));
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"ChangeScene"}));
    EXPECT_TRUE(Buttons().empty());
    Run(2.0f);
    EXPECT_TRUE(OpenPopupNames().empty());
    EXPECT_TRUE(Has("TopUI.Replay"));
}

TEST_F(ProgressionSceneTest, HomeShowsCoinsAndPlayNeedsALife) {
    scene->homeManager->OpenHomeScene();
    gameplay->node()->SetActive(false);
    GameManager::state = GameState::Home;
    scene->Sync();
    EXPECT_EQ(TextOf("HomeManager.coinText"), "1000");
    EXPECT_TRUE(Has("HomeManager.PlayButton"));
    EXPECT_FALSE(Has("TopUI.Setting")) << "the gameplay view is hidden";
    LifeSystem::totalLives(0);
    ASSERT_TRUE(Click("HomeManager.PlayButton"));
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"NoHeartLeft"}));
    CoinManager::totalCoin(40);
    scene->Sync();
    EXPECT_EQ(TextOf("HomeManager.coinText"), "40");
}

TEST_F(ProgressionSceneTest, EffectsReachTheAudioDeviceOnlyWithSoundOn) {
    std::vector<std::string> played;
    SoundManager::playHook = [&](SoundType, const std::string& clip) { played.push_back(clip); };
    SoundManager::PlaySound(SoundType::PickPin);
    SoundManager::sound(false);
    SoundManager::PlaySound(SoundType::CollectVora);
    EXPECT_TRUE(SoundManager::audioSourceMuted);
    SoundManager::sound(true);
    SoundManager::PlaySound(SoundType::ScissorsCut);
    EXPECT_EQ(played, (std::vector<std::string>{"PickPin", "ScissorsCut"}));
    EXPECT_FALSE(DataManager::data.sound == false);
}

}  // namespace
}  // namespace plexo
