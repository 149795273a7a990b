/*
 * Builds the screens' half of the game scene on a simulated 1080 x 1920 screen and plays it
 * through button keys, visible texts and node rectangles. A press goes through the event system,
 * changes the game's shared static state, and becomes visible in the UI when the scene is synced.
 * Tests that change state directly therefore call Sync before they look at buttons or texts. The
 * cases cover which buttons take presses, where they lie, what is drawn in front, and how popups
 * lead to one another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ProgressionFixture.h"
#include "game/GameplayController.h"
#include "game/GlobalValues.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/ui/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo {
namespace {

// The screens' half of the game scene with its UI, pressed through button names.
class ProgressionSceneTest : public testing::ProgressionTest {
protected:
    // Wires gameplay, scene and game manager together by hand. The scene comes before the links
    // because they point at its nodes, and the manager's links are set before scene->Start(). The
    // home screen is then closed, so a test begins in the gameplay view with 1000 coins unless it
    // opens home itself.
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
        // The UI reaches the manager through its singleton, so a leftover instance from another
        // test would make the links above useless; the assertion stops the setup there.
        ASSERT_EQ(GameManager::Instance(), gm);
        scene->Start();
        canvasNode = scene->canvasNode();
        CoinManager::totalCoin(1000);
        scene->homeManager->CloseHomeScene();
        scene->Sync();
    }
    // The scene is destroyed first, while the objects the base fixture looks after still exist.
    void TearDown() override {
        scene.reset();
        ProgressionTest::TearDown();
    }
    // Advances simulated time, then syncs once so that the buttons and texts read next match the
    // new state.
    void Run(float seconds) {
        Seconds(seconds);
        scene->Sync();
    }
    // Lists the keys of the buttons that would take a press right now. A button that is hidden,
    // locked or covered by a popup is missing here even though its node exists.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> keys;
        for (ui::Button* b : ui::EventSystem::PressableButtons()) keys.push_back(b->Key());
        return keys;
    }
    bool Has(const std::string& key) const {
        auto keys = Buttons();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    // Presses by key and syncs, so the caller sees the result at once. A refused press already
    // fails the test with the event system's reason; the returned value lets ASSERT_TRUE stop a
    // test whose later steps depend on the press.
    bool Click(const std::string& key) {
        std::string error;
        bool ok = ui::EventSystem::Click(key, &error);
        EXPECT_TRUE(ok) << error;
        scene->Sync();
        return ok;
    }
    // Returns the text without markup, or the marker "<hidden>" when no shown text has that name.
    // A misspelled name gives the same marker, so a check for "<hidden>" is best paired with one
    // that finds the text.
    std::string TextOf(const char* name) const {
        for (ui::Text* t : canvasNode->GetBehavioursInChildren<ui::Text>())
            if (t->node()->name == name) return t->PlainText();
        return "<hidden>";
    }

    GameplayController* gameplay = nullptr;
    GameManager* gm = nullptr;
    // The one object this fixture owns; the raw pointers beside it are only borrowed, and
    // canvasNode is invalid once the scene is reset.
    std::unique_ptr<ProgressionScene> scene;
    engine::Node* canvasNode = nullptr;
};

TEST_F(ProgressionSceneTest, TheLevelBarShowsTheLevelAndItsLimits) {
    DataManager::data.currentLevel = 7;
    // Only a time limit is set, so 75 s shows as 01:15 and the move text stays hidden.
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
    // The freeze lasts 10 s; the two runs below add up to 10.5 s, so the first check falls inside
    // it and the last one after it.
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
    // The press itself is accepted by the event system, which is why Click succeeds; it is the
    // booster that does nothing with it while an item is in use.
    ASSERT_TRUE(Click("ItemBase.OnClick Freeze"));
    EXPECT_FALSE(scene->itemManager->highlightFreeze) << "presses are ignored while the freeze runs";
    EXPECT_TRUE(OpenPopupNames().empty());
    Run(10.0f);
    EXPECT_FALSE(ItemManager::usingItem);
    // The single freeze is spent, and a count of zero is shown as a plus sign instead of a number.
    EXPECT_EQ(TextOf("ItemBase.numbText.Freeze"), "+");
}

TEST_F(ProgressionSceneTest, TheBoostersStandInARowAndALiftedOneKeepsItsPlace) {
    DataManager::data.scissorItem = {1, false};
    DataManager::data.freezeItem = {1, false};
    DataManager::data.shuffleItem = {1, false};
    for (ItemBase* b : scene->boosters) b->ConfigItem();
    scene->Sync();
    for (const char* key : {"ItemBase.OnClick Scissors", "ItemBase.OnClick Freeze", "ItemBase.OnClick Shuffle"})
        EXPECT_TRUE(Has(key)) << key;
    // Measures afresh at each call, because a press can move the booster to another parent.
    auto centerOf = [&](size_t i) { return ui::RectTransform::WorldRectOf(scene->boosters[i]->node()).center(); };
    const float barMiddle = ui::RectTransform::WorldRectOf(scene->boosterBar()).center().x;
    EXPECT_FLOAT_EQ(centerOf(0).x, barMiddle - 240.0f);
    EXPECT_FLOAT_EQ(centerOf(1).x, barMiddle);
    EXPECT_FLOAT_EQ(centerOf(2).x, barMiddle + 240.0f);
    // Kept by value before the press: the booster changes parent when lifted, and its place on
    // screen has to survive that.
    const engine::Vec2 before = centerOf(1);
    ASSERT_TRUE(Click("ItemBase.OnClick Freeze"));
    ASSERT_NE(scene->boosters[1]->node()->parent(), scene->boosterBar()) << "lifted above its overlay";
    EXPECT_FLOAT_EQ(centerOf(1).x, before.x);
    EXPECT_FLOAT_EQ(centerOf(1).y, before.y);
}

TEST_F(ProgressionSceneTest, EverySettingsLayoutKeepsItsButtonsOnTheCardAndApart) {
    auto inside = [](const ui::Rect& a, const ui::Rect& card) {
        return a.x >= card.x && a.y >= card.y && a.x + a.width <= card.x + card.width &&
               a.y + a.height <= card.y + card.height;
    };
    // Two rectangles are apart if one ends before the other begins on either axis. Shared edges
    // count as apart, so buttons may touch but not overlap.
    auto apart = [](const ui::Rect& a, const ui::Rect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    };
    // Runs the four combinations of in-game or home with rated or not rated, since both values can
    // change which buttons the popup lays out.
    for (GameState state : {GameState::Idle, GameState::Home})
        for (bool rated : {true, false}) {
            GameManager::state = state;
            DataManager::data.highStarRate = rated;
            scene->settingPopup->OpenPopup();
            scene->Sync();
            engine::Node* root = scene->settingPopup->node();
            const ui::Rect card = ui::RectTransform::WorldRectOf(root->Find("bgRect"));
            std::vector<ui::Rect> rects;
            for (ui::Button* b : root->GetBehavioursInChildren<ui::Button>()) {
                const ui::Rect r = ui::RectTransform::WorldRectOf(b->node());
                // The close button is exempt from lying on the card, but it still has to stay
                // clear of the other buttons.
                if (b->sceneName != "SettingPopup.CloseButton") {
                    EXPECT_TRUE(inside(r, card)) << b->Key() << " rated " << rated;
                }
                for (const ui::Rect& o : rects) EXPECT_TRUE(apart(r, o)) << b->Key() << " rated " << rated;
                rects.push_back(r);
            }
            // Guards the loop above: with no buttons found, its checks would pass without testing
            // anything.
            EXPECT_GE(rects.size(), 4u);
            scene->settingPopup->ClosePopup();
        }
}

TEST_F(ProgressionSceneTest, EveryPopupsButtonsLieOnScreenAndApart) {
    GameLinks::testSwitch = [] { return true; };  // the level picker too
    const ui::Rect screen{0, 0, 1080, 1920};
    auto inside = [](const ui::Rect& a, const ui::Rect& b) {
        return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
    };
    auto apart = [](const ui::Rect& a, const ui::Rect& b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    };
    // Checks one open popup and closes it again, so the next is measured alone. Each button is
    // compared with those before it, which covers every pair once. The visible rectangle is used,
    // and the final check fails a popup that shows no button.
    auto check = [&](BasePopup* popup, const char* what) {
        scene->Sync();
        std::vector<std::pair<std::string, ui::Rect>> seen;
        for (ui::Button* b : popup->node()->GetBehavioursInChildren<ui::Button>()) {
            const ui::Rect r = ui::RectTransform::VisibleRectOf(b->node());
            EXPECT_TRUE(inside(r, screen)) << what << ": " << b->Key();
            for (const auto& [key, o] : seen) EXPECT_TRUE(apart(r, o)) << what << ": " << b->Key() << " over " << key;
            seen.emplace_back(b->Key(), r);
        }
        EXPECT_FALSE(seen.empty()) << what;
        popup->ClosePopup();
    };
    GameManager::state = GameState::Play;
    scene->winPopup->OpenPopup();
    check(scene->winPopup, "win");
    // Set again because opening the win popup changed the state to Win, and what a popup does on
    // opening can depend on it.
    GameManager::state = GameState::Play;
    scene->timeOut->OpenPopup();
    check(scene->timeOut, "time out");
    // With three lives and an idle game the retry popup opens as a question and takes no life.
    LifeSystem::totalLives(3);
    GameManager::state = GameState::Idle;
    scene->retryPopup->OpenPopup();
    check(scene->retryPopup, "retry");
    scene->giveupPopup->OpenPopup();
    check(scene->giveupPopup, "give up");
    // The same popup has two layouts, chosen by this flag, with separate buttons in each.
    for (bool refill : {false, true}) {
        NoHeartLeft::isRefill = refill;
        scene->noHeartLeft->OpenPopup();
        check(scene->noHeartLeft, refill ? "top up" : "no lives");
    }
    scene->purchaseItemPopup->OpenPopup();
    check(scene->purchaseItemPopup, "purchase");
    scene->unlockItemPopup->OpenPopup();
    check(scene->unlockItemPopup, "unlock");
    scene->rate->OpenPopup();
    check(scene->rate, "rate");
    scene->selectLevel->OpenPopup();
    check(scene->selectLevel, "level picker");
    GameManager::state = GameState::Home;
    scene->mainMenu->OpenPopup();
    check(scene->mainMenu, "main menu");
}

TEST_F(ProgressionSceneTest, BuyingABoosterRunsThroughBothPopups) {
    // The purchase costs 300 of the 1000 coins from SetUp, which leaves the 700 checked below.
    GameManager::generalConfig.coin_config.shuffle_price = 300;
    DataManager::data.shuffleItem = {0, false};
    for (ItemBase* b : scene->boosters) b->ConfigItem();
    scene->Sync();
    ASSERT_TRUE(Click("ItemBase.OnClick Shuffle"));
    // The bought item is not handed out here: the purchase popup gives way to the unlock popup,
    // and the count is checked after its Claim.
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

// The UI is painted in tree order, depth first (each node before its
// children, children in sibling order): a later index is drawn in front.
int PaintIndex(const engine::Node* root, const engine::Node* target) {
    int index = 0;
    std::function<bool(const engine::Node*)> visit = [&](const engine::Node* n) {
        if (!n->activeSelf()) return false;
        if (n == target) return true;
        ++index;
        for (const engine::Node* c : n->children())
            if (visit(c)) return true;
        return false;
    };
    return visit(root) ? index : -1;
}

// Finds the first node of that name, depth first and starting with the root itself. Inactive nodes
// are searched too, so callers check for activity on their own; a name that does not occur gives
// null.
const engine::Node* Named(const engine::Node* root, const std::string& name) {
    if (root->name == name) return root;
    for (const engine::Node* c : root->children())
        if (const engine::Node* n = Named(c, name)) return n;
    return nullptr;
}

// The booster tutorial at an unlock level (the time booster's at 730): the
// booster lifted above the dimmed screen, and the hand that points at it
// drawn over it, not hidden behind it.
TEST_F(ProgressionSceneTest, TheBoosterTutorialsHandIsDrawnInFrontOfTheBooster) {
    GameManager::generalConfig.difficult_level = 0;
    // The saved level is put on the unlock level before CheckLevelUnlockItem runs, since that call
    // decides from it whether to open the unlock popup.
    DataManager::data.currentLevel = GlobalValues::levelUnlockTimer;
    DataManager::data.freezeItem = {0, true};
    for (ItemBase* b : scene->boosters) b->ConfigItem();
    ItemManager::onSetupLevelDifficult.Invoke(0);
    ItemManager::CheckLevelUnlockItem();
    scene->Sync();
    ASSERT_EQ(OpenPopupNames(), (std::vector<std::string>{"UnlockItem"}));
    // Claiming the item is what starts the tutorial; the booster is moved under the tutorial node
    // at that point.
    ASSERT_TRUE(Click("UnlockItemPopup.Claim"));
    ASSERT_TRUE(scene->itemManager->tutorialShown);
    const engine::Node* freeze = scene->boosters[ItemManager::Slot(ItemType::Freeze)]->node();
    const engine::Node* tutorial = Named(canvasNode, "Tutorial");
    const engine::Node* hand = Named(canvasNode, "HandTut");
    ASSERT_TRUE(tutorial && hand);
    ASSERT_EQ(freeze->parent(), tutorial) << "the booster stands above the tutorial's dim";
    ASSERT_TRUE(hand->activeInHierarchy());
    EXPECT_GT(PaintIndex(canvasNode, hand), PaintIndex(canvasNode, freeze)) << "the hand is hidden behind the booster";
    // Rules out the other way to pass the check above: the booster must itself be painted after
    // the dim, not merely before the hand.
    EXPECT_GT(PaintIndex(canvasNode, freeze), PaintIndex(canvasNode, tutorial));
    // The hand points at the booster: its rectangle overlaps the booster's.
    const ui::Rect b = ui::RectTransform::WorldRectOf(freeze), h = ui::RectTransform::WorldRectOf(hand);
    EXPECT_TRUE(h.min().x < b.max().x && b.min().x < h.max().x && h.min().y < b.max().y && b.min().y < h.max().y);
    // Pressing the booster ends the tutorial; it goes back into the bar.
    ASSERT_TRUE(Click("ItemBase.OnClick Freeze"));
    EXPECT_FALSE(scene->itemManager->tutorialShown);
}

TEST_F(ProgressionSceneTest, TheSceneChangeCoverBlocksEveryButton) {
    SetLimits({});
    scene->topUI->ConfigLevel();
    scene->Sync();
    // Replay opens the cover as a popup of its own. While it is up no button at all may be
    // pressable, or a second press could reach the scene during the change.
    ASSERT_TRUE(Click("TopUI.Replay"));
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"ChangeScene"}));
    EXPECT_TRUE(Buttons().empty());
    // Two seconds are enough for the cover to finish and leave, after which the bar takes presses
    // again.
    Run(2.0f);
    EXPECT_TRUE(OpenPopupNames().empty());
    EXPECT_TRUE(Has("TopUI.Replay"));
}

TEST_F(ProgressionSceneTest, HomeShowsCoinsAndPlayNeedsALife) {
    scene->homeManager->OpenHomeScene();
    // Hiding the gameplay node is what takes the top bar's buttons away; the home screen does not
    // do it in this setup, so the test does.
    gameplay->node()->SetActive(false);
    GameManager::state = GameState::Home;
    scene->Sync();
    EXPECT_EQ(TextOf("HomeManager.coinText"), "1000");
    EXPECT_TRUE(Has("HomeManager.PlayButton"));
    EXPECT_FALSE(Has("TopUI.Setting")) << "the gameplay view is hidden";
    LifeSystem::totalLives(0);
    // Without a life the press is still accepted, but it leads to the no-lives popup instead of
    // into a level.
    ASSERT_TRUE(Click("HomeManager.PlayButton"));
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"NoHeartLeft"}));
    CoinManager::totalCoin(40);
    scene->Sync();
    EXPECT_EQ(TextOf("HomeManager.coinText"), "40");
}

TEST_F(ProgressionSceneTest, EveryButtonHasItsOwnName) {
    std::map<std::string, int> seen;
    // Goes through all buttons, not just the pressable ones, because most of the keys listed below
    // belong to popups that are closed here. Presses are addressed by key, so a duplicate would
    // make it unclear which button is meant.
    for (ui::Button* b : ui::Button::All()) {
        EXPECT_FALSE(b->sceneName.empty()) << "a button of " << b->node()->name << " has no name";
        ++seen[b->Key()];
    }
    for (const auto& [key, n] : seen) EXPECT_EQ(n, 1) << key;
    for (const char* key : {"HomeManager.PlayButton", "HomeManager.Setting", "SelectLevel.OpenPopup",
                            "SelectLevel.PlayButton", "SelectLevel.ClosePopup", "MainMenu.AddHeartButton",
                            "WinPopup.Continue", "WinPopup.X2_Reward", "TimeOut.Continue", "TimeOut.Close",
                            "RetryPopup.OkButton", "RetryPopup.Close", "GiveupPopup.GiveUp", "GiveupPopup.ClosePopup",
                            "NoHeartLeft.RefillWithCoin", "NoHeartLeft.RefillWithCoin TopUp", "NoHeartLeft.RefillWithAds",
                            "NoHeartLeft.RefillWithAds TopUp",
                            "NoHeartLeft.ClosePopup", "SettingPopup.SoundButton", "SettingPopup.VibrateButton",
                            "SettingPopup.RateButton", "SettingPopup.PrivacyPolicy", "SettingPopup.HomeButton",
                            "SettingPopup.CloseButton", "Rate.StarButton 1", "Rate.StarButton 5", "Rate.OkButton",
                            "Rate.ClosePopup", "PurchaseItemPopup.BuyItem", "PurchaseItemPopup.ClosePopup",
                            "UnlockItemPopup.Claim", "UnlockItemPopup.ClosePopup", "TopUI.Setting", "TopUI.Replay"})
        EXPECT_EQ(seen.count(key), 1u) << key;
}

TEST_F(ProgressionSceneTest, TheHomeScreenAsksTheAdPolicyForTheBannerOnceAtStart) {
    // The request was made during SetUp, when the scene was started by hand.
    EXPECT_EQ(GameLinks::bannerRequests, 1);
    Run(0.5f);  // the engine's own start of the home screen asks nothing more
    EXPECT_EQ(GameLinks::bannerRequests, 1);
}

TEST_F(ProgressionSceneTest, TheBottomBarSitsOnTheBannersRoom) {
    GameManager::state = GameState::Home;
    gameplay->node()->SetActive(false);
    scene->homeManager->OpenHomeScene();
    scene->mainMenu->OpenPopup();
    // The announced height of 168 becomes a room of 170.5 on this screen. The bar's lower edge has
    // to land on that same value, as rectangles are measured from the bottom edge upwards.
    GameLinks::AnnounceBannerHeight(168.0f);
    scene->Sync();
    engine::Node* menu = scene->mainMenu->node();
    const ui::Rect banner = ui::RectTransform::WorldRectOf(menu->Find("BannerRect"));
    const ui::Rect bar = ui::RectTransform::WorldRectOf(menu->Find("BotHome"));
    EXPECT_FLOAT_EQ(banner.y, 0.0f);
    EXPECT_FLOAT_EQ(banner.height, 170.5f);
    EXPECT_FLOAT_EQ(bar.y, 170.5f) << "the bar starts where the banner ends";
    // Five lives are the full count, so there is nothing to add and the button takes no presses;
    // at four it comes back.
    LifeSystem::totalLives(5);
    scene->Sync();
    EXPECT_FALSE(Has("MainMenu.AddHeartButton"));
    LifeSystem::totalLives(4);
    scene->Sync();
    EXPECT_TRUE(Has("MainMenu.AddHeartButton")) << "clear of the banner's room";
}

TEST_F(ProgressionSceneTest, TheLevelPickerIsThereOnlyWhileTheTestSwitchIsOn) {
    GameManager::state = GameState::Home;
    gameplay->node()->SetActive(false);
    scene->homeManager->OpenHomeScene();
    scene->Sync();
    // A player's game: the host's switch is off (no host here answers either).
    EXPECT_FALSE(Has("SelectLevel.OpenPopup"));
    std::string why;
    // Calls the event system directly, because the fixture's Click would fail the test on a
    // refused press. The reason must say that the button is hidden, not that it is unknown.
    EXPECT_FALSE(ui::EventSystem::Click("SelectLevel.OpenPopup", &why));
    EXPECT_NE(why.find("hidden"), std::string::npos) << why;
    scene->selectLevel->OpenPopup();
    scene->Sync();
    EXPECT_FALSE(scene->selectLevel->IsOpen()) << "opened some other way, the picker still stays shut";
    EXPECT_TRUE(OpenPopupNames().empty());
    bool testSwitch = true;
    // Captures the local by reference, so the switch can be flipped later without installing a new
    // link.
    GameLinks::testSwitch = [&] { return testSwitch; };
    scene->Sync();
    ASSERT_TRUE(Click("SelectLevel.OpenPopup"));
    EXPECT_EQ(OpenPopupNames(), (std::vector<std::string>{"SelectLevel"}));
    ASSERT_TRUE(Click("SelectLevel.ClosePopup"));
    // Turned off again (a restart with the switch off): gone at the next frame.
    testSwitch = false;
    scene->Sync();
    EXPECT_FALSE(Has("SelectLevel.OpenPopup"));
}

TEST_F(ProgressionSceneTest, ThePickerShowsWhyATypedLevelWasRefused) {
    GameLinks::testSwitch = [] { return true; };
    GameManager::state = GameState::Home;
    gameplay->node()->SetActive(false);
    scene->homeManager->OpenHomeScene();
    scene->Sync();
    ASSERT_TRUE(Click("SelectLevel.OpenPopup"));
    // The picker's input field is the one shown, so index 0 below is certain to be the level
    // field.
    auto fields = ui::InputField::Shown();
    ASSERT_EQ(fields.size(), 1u);
    fields[0]->SetText("abc");
    ASSERT_TRUE(Click("SelectLevel.PlayButton"));
    EXPECT_EQ(TextOf("SelectLevel.message"), "Enter a level from 1 to 950");
    // Spaces around the number and a leading plus sign are accepted, so this reads as level 3.
    // Changing the text also clears the old refusal at the next sync, before anything is pressed.
    fields[0]->SetText(" +3 ");
    scene->Sync();
    EXPECT_EQ(TextOf("SelectLevel.message"), "");
    ASSERT_TRUE(Click("SelectLevel.PlayButton"));
    EXPECT_EQ(LevelManager::currentLevel(), 3);
    EXPECT_FALSE(scene->selectLevel->IsOpen());
}

TEST_F(ProgressionSceneTest, TheMapMarkersTakeTheirSpritesSize) {
    GameLinks::testSwitch = [] { return true; };
    GameManager::state = GameState::Home;
    LevelManager::currentLevel(4);
    gameplay->node()->SetActive(false);
    scene->homeManager->OpenHomeScene();
    scene->Sync();
    // The markers begin at the current level: index 0 is level 4 here, drawn 200 wide, while the
    // next one is 150 wide.
    const auto& icons = scene->levelZone->levelUnits;
    ASSERT_EQ(icons.size(), 10u);
    engine::Node* zone = scene->levelZone->node();
    auto markers = zone->Find("LevelParent")->children();
    ASSERT_EQ(markers.size(), 10u);
    EXPECT_FLOAT_EQ(ui::RectTransform::WorldRectOf(markers[0]).width, 200.0f) << "the current level";
    EXPECT_FLOAT_EQ(ui::RectTransform::WorldRectOf(markers[1]).width, 150.0f);
    EXPECT_EQ(icons[0].number, "4");
    // The current level's marker stands clear of the Play button.
    const ui::Rect current = ui::RectTransform::VisibleRectOf(markers[0]);
    const ui::Rect play = ui::RectTransform::VisibleRectOf(scene->homeManager->node()->Find("PlayButton"));
    // y grows upwards, so the marker's lower edge must be at or above the button's upper edge.
    EXPECT_GE(current.y, play.y + play.height);
    EXPECT_TRUE(Has("SelectLevel.OpenPopup"));
    EXPECT_TRUE(Has("HomeManager.Setting"));
}

TEST_F(ProgressionSceneTest, TheWinPopupSaysBrieflyWhenNoVideoIsThere) {
    LevelManager::currentLevel(3);
    scene->winPopup->OpenPopup();
    scene->Sync();
    EXPECT_FALSE(Has("WinPopup.X2_Reward")) << "no video ready: the doubled reward takes no presses";
    EXPECT_TRUE(Has("WinPopup.Continue"));
    EXPECT_EQ(TextOf("WinPopup.adsNotReady"), "<hidden>");
    // Called directly, since the disabled button gives no way to reach it by a press.
    scene->winPopup->OnNoAds();
    scene->Sync();
    EXPECT_EQ(TextOf("WinPopup.adsNotReady"), "No video available right now");
    // The message goes away by itself within two seconds.
    Run(2.0f);
    EXPECT_EQ(TextOf("WinPopup.adsNotReady"), "<hidden>");
}

TEST_F(ProgressionSceneTest, EffectsReachTheAudioDeviceOnlyWithSoundOn) {
    std::vector<std::string> played;
    // Stands in for the audio device and records the clips that really get through, to compare
    // with the manager's own list.
    ui::AudioSource::device = [&](const std::string& clip) { played.push_back(clip); };
    ASSERT_NE(SoundManager::audioSource.Get(), nullptr);
    SoundManager::PlaySound(SoundType::PickPin);
    SoundManager::sound(false);
    EXPECT_TRUE(SoundManager::audioSource->mute);
    // Sent while sound is off: it must be missing from the device's list and from
    // SoundManager::played alike, and it is not made up for when sound returns.
    SoundManager::PlaySound(SoundType::CollectVora);
    SoundManager::sound(true);
    EXPECT_FALSE(SoundManager::audioSource->mute);
    SoundManager::PlaySound(SoundType::ScissorsCut);
    SoundManager::PlaySound(SoundType::FreezeTime);
    EXPECT_EQ(played, (std::vector<std::string>{"PickPin", "ScissorsCut", "FreezeTime"}));
    EXPECT_EQ(SoundManager::played, played);
    // The switch is also written to the saved data, so it ends as true after the last change.
    EXPECT_TRUE(DataManager::data.sound);
}

// Feedback clips (a refused drop) follow the sound switch too, but stay out
// of the effects list the game's own sounds are checked against.
TEST_F(ProgressionSceneTest, FeedbackClipsFollowTheSoundSwitchOutsideTheEffectsList) {
    std::vector<std::string> played;
    ui::AudioSource::device = [&](const std::string& clip) { played.push_back(clip); };
    SoundManager::PlayFeedback("RefusedDrop");
    SoundManager::sound(false);
    SoundManager::PlayFeedback("RefusedDrop");
    EXPECT_EQ(played, (std::vector<std::string>{"RefusedDrop"}));
    // Holds although one clip did reach the device: feedback bypasses this list even when sound is
    // on.
    EXPECT_TRUE(SoundManager::played.empty());
    SoundManager::sound(true);
}

}  // namespace
}  // namespace plexo
