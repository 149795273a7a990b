/*
 * Builds the node tree for the home screen, level bar, boosters and popups, ties its buttons to
 * the behaviours that hold the logic, and copies those behaviours' state back into the nodes.
 * Control runs from a button's handler into a behaviour, which changes its own plain fields; Sync
 * then reads those fields and sets texts, sprites, colours, positions and visibility. Construction
 * makes everything but starts nothing, so a caller can link the behaviours to the rest of the game
 * before calling Start. Start installs process-wide hooks and then starts the behaviours in a
 * fixed order. Build and Sync share the Ui struct, whose four-slot booster arrays all use one
 * order.
 */
#include "scene/ProgressionSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/VeyAds.h"
#include "analytics/VeyAnalytics.h"
#include "crosspromo/RelatedAppsItem.h"
#include "crosspromo/VeyRelatedApps.h"
#include "game/GameManager.h"
#include "game/GameHooks.h"
#include "progression/VibrateHandler.h"
#include "services/VeyGame.h"
#include "progression/TimeText.h"
#include "game/GameplayController.h"
#include "game/GlobalValues.h"
#include "notifications/NotificationPermissionPopup.h"
#include "notifications/VeyNotification.h"
#include "platform/sdk/Sdk.h"
#include "platform/engine/Node.h"
#include "platform/engine/Time.h"
#include "platform/ui/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/PopupManager.h"
#include "progression/ProgressionStatics.h"
#include "scene/UiNodes.h"
#include "progression/ScreenFit.h"

namespace plexo {

using engine::Node;
using engine::Vec2;

// Borrowed pointers to the nodes and widgets that Sync has to touch after Build. The node tree
// owns what they point at, so nothing here is deleted through them. Build fills them once and Sync
// uses many without a null check, so a widget that Sync writes must be made on every path through
// Build.
struct ProgressionScene::Ui {
    Node* canvas = nullptr;
    ui::AudioSource* audioSource = nullptr;
    Node* home = nullptr;
    ui::Text* coinText = nullptr;
    Node* heartZone = nullptr;
    ui::Text* livesText = nullptr;

    Node* screens = nullptr;  // the behaviours that must stay active
    Node* moreGames = nullptr;  // the home screen's More games button
    Node* gameplay = nullptr;
    Node* levelBar = nullptr;
    ui::Text* levelText = nullptr;
    Node* timeBoard = nullptr;
    ui::Text* timeText = nullptr;
    Node* movesBoard = nullptr;
    ui::Text* moveText = nullptr;
    Node* setting = nullptr;
    Node* replay = nullptr;
    Node* warning = nullptr;
    ui::Image* warningImage = nullptr;
    Node* warningIcon = nullptr;

    Node* boosterBar = nullptr;
    // The parts of one booster button. The slot number means the same kind in boosters, in
    // overlays, in kindShown inside Sync and in the unlock effect's targetPoints: Scissors 0,
    // Freeze 1, Shuffle 2, Moves 3.
    struct Booster {
        Node* node = nullptr;
        ItemBase* item = nullptr;
        ui::CanvasGroup* group = nullptr;
        ui::Image* bg = nullptr;
        ui::Image* icon = nullptr;
        Node* lock = nullptr;
        Node* badge = nullptr;
        ui::Text* numb = nullptr;
        Node* levelUnlock = nullptr;
        ui::Text* levelUnlockText = nullptr;
    };
    std::array<Booster, 4> boosters;
    std::array<Node*, 4> overlays{};  // cut, freeze, shuffle, moves
    Node* tutorial = nullptr;
    Node* hand = nullptr;
    Node* freezeEffect = nullptr;
    ui::Image* freezeEffectImage = nullptr;
    Node* timeBar = nullptr;
    ui::Image* timeBarFill = nullptr;

    ui::Text* purchaseTitle = nullptr;
    ui::Text* purchasePrice = nullptr;
    ui::Text* purchaseCoins = nullptr;
    ui::Text* purchaseDescription = nullptr;
    ui::Text* unlockName = nullptr;
    ui::Text* unlockDescription = nullptr;
    ui::CanvasGroup* coverGroup = nullptr;

    struct WinUi {
        Node* root = nullptr;
        ui::CanvasGroup* group = nullptr;
        ui::Text* coinText = nullptr;
        // Two labels, in the order Build pushes them: the reward box first, then the
        // doubled-reward button. Sync pairs them by index with WinPopup's own priceText, so the
        // push order matters.
        std::vector<ui::Text*> priceText;
        ui::CanvasGroup* x2Group = nullptr;
        Node* x2Shadow = nullptr;
        Node* x2Loading = nullptr;
        Node* continueShadow = nullptr;
        Node* adsNotReady = nullptr;  // a short notice each time the not-ready animation plays
        // The last play count Sync has handled. A count that differs from WinPopup's means a new
        // play, so the popup never has to clear a flag.
        int32_t adsNotReadySeen = 0;
        // Unscaled time of the latest play; negative means there has been none, which keeps the
        // notice hidden from the start.
        float adsNotReadyAt = -1.0f;
        std::vector<Node*> coins;
        // The celebration, drawn only: the burst growing in, the counter
        // swelling as each coin lands.
        Node* burst = nullptr;
        Node* counter = nullptr;
        // Whether the popup was open at the previous Sync. It lets Sync catch the frame on which
        // the popup opens and start the burst from there.
        bool wasOpen = false;
        float openedAt = 0.0f;
        int32_t bouncesSeen = 0;
        // Game time of the latest coin bounce, or negative before the first one, in which case the
        // counter stays at its plain size.
        float bounceAt = -1.0f;
    } win;
    struct TimeOutUi {
        ui::Text* coinText = nullptr;
        ui::Text* priceText = nullptr;
        ui::Text* description = nullptr;
        ui::Text* bonusText = nullptr;
        ui::Image* title = nullptr;
        ui::Image* icon = nullptr;
    } timeOut;
    struct RetryUi {
        ui::Text* topDes = nullptr;
        ui::Image* button = nullptr;
        Node* retryText = nullptr;
        Node* giveupText = nullptr;
        Node* botDes = nullptr;
        ui::Text* heartText = nullptr;
    } retry;
    struct NoHeartUi {
        Node* noHeartTitle = nullptr;
        Node* noHeartButton = nullptr;
        Node* refillTitle = nullptr;
        Node* refillButton = nullptr;
        ui::Text* heartText = nullptr;
        ui::Text* timeText = nullptr;
        ui::CanvasGroup* refillGroup = nullptr;
        Node* refillShadow = nullptr;
        Node* refillLoading = nullptr;
    } noHeart;
    struct SettingUi {
        ui::RectTransform* bg = nullptr;
        Node* home = nullptr;
        Node* rate = nullptr;
        Node* soundOn = nullptr;
        Node* soundOff = nullptr;
        Node* vibrateOn = nullptr;
        Node* vibrateOff = nullptr;
        Node* notificationsOn = nullptr;
        Node* notificationsOff = nullptr;
        Node* colourMarksOn = nullptr;
        Node* colourMarksOff = nullptr;
    } settings;
    struct RateUi {
        // The filled stars lying over the empty ones. They start fully transparent and Sync gives
        // each the colour held by Rate.
        std::array<ui::Image*, 5> stars{};
        ui::Image* okImg = nullptr;
        ui::Text* okText = nullptr;
        ui::Button* ok = nullptr;
    } rate;
    // Three parallel lists with one entry per map marker: node, picture and number. Build pushes
    // to all three in the same pass, so index i is the same marker in each.
    std::vector<Node*> markers;
    std::vector<ui::Image*> markerIcons;
    std::vector<ui::Text*> markerNumbers;
    Node* selectLevelButton = nullptr;
    ui::InputField* levelInput = nullptr;
    ui::Text* levelInputText = nullptr;
    ui::Text* levelMessage = nullptr;
    ui::RectTransform* bannerRect = nullptr;
    ui::Image* purchaseIcon = nullptr;
    ui::Image* unlockIcon = nullptr;
    Node* mainMenuBar = nullptr;
    Node* addLives = nullptr;
    ui::Text* lifeTimeText = nullptr;
    std::vector<std::pair<PopupStateChange*, std::array<ui::Image*, 3>>> skins;  // background, title, close
};

namespace {

constexpr ui::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr ui::Color kPanel{0.98f, 0.96f, 0.92f, 1.0f};
constexpr ui::Color kWhite{1, 1, 1, 1};
constexpr ui::Color kHomeSky{0.55f, 0.78f, 0.95f, 1.0f};
// Dialog cards share one layout: a title band across the top (150 units; a
// third of a shorter card), its title centred in it and the close button at
// its right end; the body below on a grid of 30-unit steps.
constexpr float kCardH = 900.0f;
// With a 900-unit card the band's centre is 900 / 2 - 150 / 2 = 375 units above the card's centre.
// The title and the close button both use that height; a card of another height has to move its
// title itself.
constexpr float kBand = 150.0f;
constexpr Vec2 kTitleAt{0, kCardH / 2 - kBand / 2};
constexpr Vec2 kTitleSize{620, 110};
constexpr Vec2 kCloseAt{350, kCardH / 2 - kBand / 2};
constexpr Vec2 kCloseSize{90, 90};

using uinodes::AddImage;
using uinodes::AddText;
using uinodes::Centered;
using uinodes::FullScreen;
using uinodes::Rect;

// Makes an existing node pressable. The scene name is what GameplayWorld::Click presses a button
// by, and the argument tells apart buttons that share one, as the five rating stars do with "1" to
// "5". Renaming either changes what scripts and tests have to ask for.
template <class F>
ui::Button* AddButton(Node* n, const char* sceneName, std::string argument, F&& onClick) {
    auto* b = n->AddBehaviour<ui::Button>();
    b->sceneName = sceneName;
    b->argument = std::move(argument);
    b->onClick.Subscribe(std::forward<F>(onClick));
    return b;
}
// A button with its picture on the same node, so the whole box is the touch area. An empty or null
// label adds no text node; callers pass "" when they lay a coin, a price or their own named text
// on the button instead.
Node* ButtonBox(const char* name, Node* parent, Vec2 pos, Vec2 size, const char* sprite, const char* label,
                const char* sceneName, std::function<void()> onClick, std::string argument = {}) {
    Node* n = Centered(name, parent, pos, size);
    AddImage(n, sprite, {1, 1, 1, 1});
    if (label && *label) AddText(n, "Label", {0, 0}, size, label, 44.0f, {1, 1, 1, 1});
    AddButton(n, sceneName, std::move(argument), std::move(onClick));
    return n;
}
// Accepts null and calls SetActive only on a real change, so Sync can repeat it every frame
// without switching nodes needlessly. It compares the node's own flag, not whether its parents are
// shown, so children of a hidden popup are already right when the popup opens.
void Show(Node* n, bool shown) {
    if (n && n->activeSelf() != shown) n->SetActive(shown);
}
void SetText(ui::Text* t, const std::string& text) {
    if (t) t->text = text;
}
// Does nothing when the node already has that parent, which also keeps its place among its
// siblings. Sync recomputes a booster's position after moving it, so the position it had under the
// former parent doesn't matter.
void Reparent(Node* n, Node* parent) {
    if (n && parent && n->parent() != parent) n->SetParent(parent, false);
}

// "Level N" where the booster unlocks on the difficulty in use, else "Locked".
std::string UnlockLevelText(ItemType type) {
    // Only the unlock tables of the configured difficulty are searched, and the first entry for
    // the booster wins. If that entry has levelUnlock 8 the result is "Level 8".
    const int32_t difficulty = GameLinks::Config().difficult_level;
    for (const UnlockData& u : ItemManager::itemData.unlockDatas) {
        if (u.difficulty != difficulty) continue;
        for (const ItemUnlockData& d : u.itemUnlockDatas)
            if (d.type == type) return "Level " + std::to_string(d.levelUnlock);
    }
    // Reached when no table has the current difficulty or the matching one doesn't list this
    // booster.
    return "Locked";
}

}  // namespace

// Copies the screens into the UI once per frame, after routines and tweens.
class ProgressionUiSync : public engine::Behaviour {
public:
    // Set by Build right after the behaviour is added. While it is null, LateUpdate does nothing.
    ProgressionScene* scene = nullptr;
    void LateUpdate() override {
        if (scene) scene->Sync();
    }
};

// The node tree and all public behaviour pointers exist once this returns, yet nothing has
// started. GameplayWorld relies on that gap: it hands topUI and homeManager to the game manager
// before it calls Start.
ProgressionScene::ProgressionScene(ProgressionSceneDef def) : def_(std::move(def)) {
    current_ = this;
    Build();
}

// The current scene is cleared only if it is still this one, so dropping an old scene after a
// newer one was built leaves the newer one registered. Only roots this scene created are
// destroyed, each through a handle that is checked first because the node may already be gone.
ProgressionScene::~ProgressionScene() {
    if (current_ == this) current_ = nullptr;
    for (auto& r : roots_)
        if (Node* n = r.Get()) engine::Destroy(n);
}

// These accessors give null when there is no Ui. The nodes stay owned by the tree, so callers must
// not keep them beyond the scene's life.
Node* ProgressionScene::canvasNode() const { return ui_ ? ui_->canvas : nullptr; }
Node* ProgressionScene::settingButton() const { return ui_ ? ui_->setting : nullptr; }
Node* ProgressionScene::replayButton() const { return ui_ ? ui_->replay : nullptr; }
Node* ProgressionScene::boosterBar() const { return ui_ ? ui_->boosterBar : nullptr; }

// Call once after construction and after the links to the game manager are set. The order inside
// is deliberate: popup registry, then hooks, then the behaviours that use them, then one Sync so
// the nodes already match the state before the first frame ends.
void ProgressionScene::Start() {
    PopupManager::Start({{timeOut, PopupType::TimeOut},
                         {purchaseItemPopup, PopupType::PurchaseItem},
                         {unlockItemPopup, PopupType::UnlockItem},
                         {sceneChange, PopupType::ChangeScene},
                         {winPopup, PopupType::Win},
                         {retryPopup, PopupType::Retry},
                         {giveupPopup, PopupType::GiveUp},
                         {noHeartLeft, PopupType::NoHeartLeft},
                         {mainMenu, PopupType::MainMenu},
                         {settingPopup, PopupType::Settings},
                         {rate, PopupType::Rate}});
    // These two popups stay out of the registry above and get their type directly. PopupTexts
    // therefore has a special case for each; another popup left out of the registry would need one
    // too.
    selectLevel->type = PopupType::SelectLevel;
    notificationPermission->type = PopupType::NotificationPermission;
    // The settings' notification switch speaks to the notification unit.
    SettingPopup::notificationsAllowed = [] { return sdk::Sdk::Notifications().IsAllowed(); };
    // Goes through the notification unit when the host has one and straight to the platform
    // otherwise, so the switch also works in a program that runs no service host.
    SettingPopup::setNotificationsAllowed = [](bool on) {
        if (auto* unit = VeyGame::Get<VeyNotification>())
            unit->SetAllowedByPlayer(on);
        else
            sdk::Sdk::Notifications().SetAllowedByPlayer(on);
    };
    // Units given by the creator replace the default set as a whole; nothing is merged. Only an
    // empty list brings in the four default clips.
    std::vector<SoundUnit> units = def_.soundUnits;
    if (units.empty()) {
        // Clips named after their type; the audio device makes them.
        for (SoundType t : {SoundType::PickPin, SoundType::CollectVora, SoundType::ScissorsCut, SoundType::FreezeTime})
            units.push_back({std::string(SoundTypeName(t)), t});
    }
    SoundManager::Start(ui_->audioSource, units);
    // A process-wide hook that captures nothing, so it doesn't depend on this scene staying alive.
    // The same holds for the GameLinks hooks below: they look their unit up on each call, so a
    // host made after Start is still found.
    GameHooks::vibrate = [] { VibrateHandler::Vibrate(); };
    // The ad policy and analytics, found as every part finds its units, wired
    // before anything starts that asks for them (the home screen asks for the
    // banner when it starts).
    GameLinks::showInterstitial = [](std::function<void()> onClose) {
        // Without an ad unit the close callback runs at once. A caller that continues the game
        // from that callback would otherwise wait for ever. An empty callback is allowed on this
        // path.
        if (auto* ads = VeyGame::Get<VeyAds>())
            ads->ShowInterstitial(std::move(onClose), ActionShowAds::Level_Interstitial);
        else if (onClose)
            onClose();
    };
    GameLinks::showRewardVideo = [](std::function<void()> onEarn, std::function<void()> onClose,
                                    std::function<void()> onNoAds) {
        // With no ad unit, only the no-ads callback runs: nothing was earned and nothing was
        // opened that could close. Callers must treat it as a possible end of the request.
        if (auto* ads = VeyGame::Get<VeyAds>())
            ads->ShowRewardVideo(std::move(onEarn), std::move(onClose), std::move(onNoAds), ActionShowAds::Reward);
        else if (onNoAds)
            onNoAds();
    };
    // No ad unit counts as no video ready, so a caller can ask without checking for the host
    // first.
    GameLinks::haveReadyRewardVideo = [] {
        auto* ads = VeyGame::Get<VeyAds>();
        return ads && ads->HaveReadyRewardVideo();
    };
    // A height of zero means that no room has to be kept for a banner when there is no ad unit.
    GameLinks::bannerHeight = [] {
        auto* ads = VeyGame::Get<VeyAds>();
        return ads ? ads->GetBannerHeight() : 0.0f;
    };
    GameLinks::showBanner = [] {
        if (auto* ads = VeyGame::Get<VeyAds>()) ads->ShowBanner();
    };
    // True as soon as one of the listed ad controls reports its banner showing. Null entries in
    // the list are skipped, and a missing ad unit gives false.
    GameLinks::bannerShowing = [] {
        const auto* ads = VeyGame::Get<VeyAds>();
        if (!ads) return false;
        for (const BaseVeyAds* a : ads->ListAdsControl)
            if (a && a->IsBannerShowing) return true;
        return false;
    };
    // False without a host, so the level picker's button, which Sync shows by this switch, stays
    // hidden in a run that has no services.
    GameLinks::testSwitch = [] {
        const VeyGame* host = VeyGame::Instance();
        return host && host->isTestMode;
    };
    // An event logged while there is no analytics unit is dropped, not queued for later.
    GameLinks::logEvent = [](const std::string& name) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogGameEvent(name);
    };
    GameLinks::logEventLevelEnd = [](int32_t level, const std::string& mode, bool isWin) {
        if (auto* a = VeyGame::Get<VeyAnalytics>()) a->LogEventLevelEnd(level, mode, isWin);
    };
    // The item data must be in before the buttons read the record.
    itemManager->Start();
    // All four are started, including the Moves booster that the default layout hides, because
    // Sync reads every booster's fields whether or not its node is shown.
    for (ItemBase* b : boosters) b->Start();
    homeManager->Start();
    winPopup->Start();
    noHeartLeft->Start();
    mainMenu->Start();
    // The game starts on the home screen, under its bottom bar.
    if (GameLinks::State() == GameState::Home) mainMenu->OpenPopup();
    // Brings texts, sprites and visibility up to date now, so code that looks at the nodes right
    // after Start doesn't see Build's placeholders.
    Sync();
}

void ProgressionScene::ResetStatics() { ResetProgressionStatics(); }

// Creates nodes and behaviours from back to front. Later siblings are drawn over earlier ones and
// take touches first, so the order of the blocks is part of the layout. Button handlers capture
// this scene or a behaviour, which means the scene must outlive any press on its nodes.
void ProgressionScene::Build() {
    ui_ = std::make_unique<Ui>();
    Ui& u = *ui_;
    // A canvas supplied by the creator is used as it stands: none of the canvas behaviours below
    // is added to it, so it has to bring its own.
    Node* canvasNode = def_.canvas;
    if (!canvasNode) {
        canvasNode = Node::Create("Canvas");
        canvasNode->AddBehaviour<ui::Canvas>();
        canvasNode->AddBehaviour<ui::EventSystem>();
        // Tall phones follow the width, everything else the height.
        canvasNode->AddBehaviour<ScaleCanvas>();
        // Only a canvas made here becomes a root that the destructor destroys; a supplied one
        // remains its creator's to drop. Everything else hangs below the canvas and needs no entry
        // of its own.
        roots_.emplace_back(canvasNode);
    }
    u.canvas = canvasNode;
    const Vec2 top{0.5f, 1.0f};

    // The behaviours with routines, on a node that is never hidden.
    u.screens = Node::Create("Screens", canvasNode);
    topUI = Node::Create("TopUI", u.screens)->AddBehaviour<TopUI>();
    itemManager = Node::Create("ItemManager", u.screens)->AddBehaviour<ItemManager>();
    itemUnlockEffect = Node::Create("ItemUnlockEffect", u.screens)->AddBehaviour<ItemUnlockEffect>();
    // The per-frame copy has to live on this node. On a screen or popup it would stop as soon as
    // that node was hidden, and nothing would then show the node again.
    u.screens->AddBehaviour<ProgressionUiSync>()->scene = this;
    u.audioSource = Node::Create("SoundManager", u.screens)->AddBehaviour<ui::AudioSource>();
    // The links are set during construction, so they are in place before Start runs the manager.
    itemManager->topUI = topUI;
    itemManager->scissorsCut = def_.scissorsCut;
    itemManager->itemUnlockEffect = itemUnlockEffect;
    // The scene's bar: Scissors, Freeze and Shuffle; Moves only where the
    // layout asks for it.
    itemManager->freezeItemShown = true;
    // Sync reads both flags each frame, hides the boosters that are off and centres the row on
    // those left. Changing a flag later moves the whole row.
    itemManager->movesItemShown = false;

    // Home screen: coins, hearts, Play and Settings.
    u.home = FullScreen("Home", canvasNode);
    // The home behaviour sits on the Home node itself, while the popups' behaviours below sit on
    // their full-screen roots.
    homeManager = u.home->AddBehaviour<HomeManager>();
    AddImage(u.home, "home_bg", kHomeSky);
    // The arguments after the parent are lower anchor, upper anchor, pivot, position and size.
    // With the anchors and the pivot at the top, y = -60 puts the pill's upper edge 60 units below
    // the top of the screen.
    Node* coins = Rect("Coins", u.home, top, top, {0.5f, 1.0f}, {-250, -60}, {320, 110});
    AddImage(coins, "coin_frame", kPanel, false);
    u.coinText = AddText(coins, "HomeManager.coinText", {20, 0}, {260, 100}, "0", 52.0f);
    u.heartZone = Rect("HeartZone", u.home, top, top, {0.5f, 1.0f}, {250, -60}, {320, 110});
    AddImage(u.heartZone, "heart_frame", kPanel, false);
    // The life count stands on the pill's heart.
    u.livesText = AddText(u.heartZone, "LifeProcess.livesText", {-114, 0}, {80, 80}, "5", 44.0f, {0.86f, 0.22f, 0.27f, 1});
    u.livesText->bold = true;
    ButtonBox("PlayButton", u.home, {0, -500}, {520, 180}, "button_play", "Play", "HomeManager.PlayButton",
              [this] { homeManager->PlayButton(); });
    // Centred at x = 440 and 130 wide, the button's right edge is at 505, which is 35 units inside
    // the edge of a 1080-wide canvas (half width 540).
    ButtonBox("SettingButton", u.home, {440, 720}, {130, 130}, "button_setting", "", "HomeManager.Setting",
              [this] { homeManager->Setting(); });

    // Gameplay: the level bar on top, the boosters at the bottom.
    u.gameplay = FullScreen("Gameplay", canvasNode);
    // The anchors run from 0 to 1 across, so a width of 0 means exactly as wide as the parent, and
    // the height is a fixed 240. The booster bar and the main menu use the same form at the bottom
    // edge.
    u.levelBar = Rect("LevelBar", u.gameplay, {0, 1}, {1, 1}, {0.5f, 1.0f}, {0, 0}, {0, 240});
    u.levelText = AddText(u.levelBar, "TopUI.levelText", {0, 20}, {400, 90}, "Level 1", 60.0f);
    u.timeBoard = Centered("TimeBoard", u.levelBar, {0, -70}, {260, 80});
    AddImage(u.timeBoard, "time_board", kPanel, false);
    u.timeText = AddText(u.timeBoard, "TopUI.timeText", {0, 0}, {240, 80}, "00:00", 50.0f);
    // Shares its place with the time board. Sync shows each board by its own TopUI flag, so this
    // layout relies on TopUI to choose between them.
    u.movesBoard = Centered("MovesBoard", u.levelBar, {0, -70}, {300, 80});
    AddImage(u.movesBoard, "moves_board", kPanel, false);
    u.moveText = AddText(u.movesBoard, "TopUI.moveText", {0, 0}, {280, 80}, "Moves 0", 50.0f);
    u.setting = ButtonBox("SettingButton", u.levelBar, {-440, 0}, {130, 130}, "button_setting", "", "TopUI.Setting",
                          [this] { topUI->Setting(); });
    u.replay = ButtonBox("ReplayButton", u.levelBar, {440, 0}, {130, 130}, "button_replay", "", "TopUI.Replay",
                         [this] { topUI->Replay(); });

    u.boosterBar = Rect("BotUI", u.gameplay, {0, 0}, {1, 0}, {0.5f, 0.0f}, {0, 40}, {0, 240});
    // This list fixes the slot order that the overlays, kindShown and the unlock effect's targets
    // follow. Reordering it means reordering those too.
    const ItemType kinds[4] = {ItemType::Scissors, ItemType::Freeze, ItemType::Shuffle, ItemType::Moves};
    for (size_t i = 0; i < 4; ++i) {
        const std::string kind(ItemTypeName(kinds[i]));
        Ui::Booster& b = u.boosters[i];
        b.node = Centered(("ItemBase." + kind).c_str(), u.boosterBar, {0, 0}, {190, 190});
        // Each kind gets its own behaviour class behind the common ItemBase pointer. A kind added
        // to the list needs a case here, or its item stays null and Start would call through that
        // null pointer.
        switch (kinds[i]) {
            case ItemType::Scissors: b.item = b.node->AddBehaviour<SiccorsItem>(); break;
            case ItemType::Freeze: b.item = b.node->AddBehaviour<FreezeItem>(); break;
            case ItemType::Shuffle: b.item = b.node->AddBehaviour<ShuffleItem>(); break;
            case ItemType::Moves: b.item = b.node->AddBehaviour<MovesItem>(); break;
        }
        boosters[i] = b.item;
        b.group = b.node->AddBehaviour<ui::CanvasGroup>();
        b.bg = AddImage(b.node, "booster_bg_locked", {1, 1, 1, 1});
        Node* icon = Centered("Icon", b.node, {0, 0}, {130, 130});
        b.icon = AddImage(icon, "", {1, 1, 1, 1}, false);
        b.lock = Centered("Lock", b.node, {0, 0}, {90, 100});
        AddImage(b.lock, "lock", {1, 1, 1, 1}, false);
        b.levelUnlock = Centered("LevelUnlock", b.node, {0, -110}, {190, 50});
        b.levelUnlockText = AddText(b.levelUnlock, ("ItemBase.levelUnlock." + kind).c_str(), {0, 0}, {190, 50},
                                    "Locked", 32.0f);
        b.badge = Centered("Numb", b.node, {70, 70}, {70, 70});
        AddImage(b.badge, "badge", {0.93f, 0.3f, 0.3f, 1.0f}, false);
        b.numb = AddText(b.badge, ("ItemBase.numbText." + kind).c_str(), {0, 0}, {70, 70}, "+", 40.0f,
                         {1, 1, 1, 1});
        // The handler copies the item pointer, not the loop variables, because it runs long after
        // this pass of the loop has ended.
        ItemBase* item = b.item;
        AddButton(b.node, "ItemBase.OnClick", kind, [item] { item->OnClick(); });
    }
    // Handed over after the loop, once all four slots are filled; the manager sees the same
    // behaviours, in the same order, as the scene.
    itemManager->buttons = boosters;
    u.freezeEffect = FullScreen("FreezeEffect", u.gameplay);
    // Starts transparent and takes no touches, so the frame can cover the whole gameplay area
    // without blocking the bar. Sync writes its alpha from ItemManager; the red warning frame
    // below works the same way with TopUI's value.
    u.freezeEffectImage = AddImage(u.freezeEffect, "freeze_frame", {0.6f, 0.85f, 1.0f, 0.0f}, false);
    u.timeBar = Rect("TimeBar", u.gameplay, top, top, {0.5f, 1.0f}, {0, -250}, {600, 30});
    AddImage(u.timeBar, "time_bar_frame", kPanel, false);
    Node* fill = FullScreen("Fill", u.timeBar);
    u.timeBarFill = AddImage(fill, "time_bar_fill", {0.3f, 0.7f, 1.0f, 1.0f}, false);
    // The fill amount that Sync writes each frame is drawn only for an image of the filled type.
    u.timeBarFill->type = ui::Image::Type::Filled;
    u.warning = FullScreen("Warning", u.gameplay);
    u.warningImage = AddImage(u.warning, "warning_frame", {1.0f, 0.15f, 0.15f, 0.0f}, false);
    u.warningIcon = Rect("WarningIcon", u.gameplay, top, top, {0.5f, 1.0f}, {-170, -250}, {80, 80});
    AddImage(u.warningIcon, "warning_icon", {1, 1, 1, 1}, false);

    // Booster overlays: a dim screen; the booster button is moved above it.
    const char* overlayNames[4] = {"HightlightCut", "HighlightFreeze", "HighlightShuffle", "HighlightMoves"};
    for (int i = 0; i < 4; ++i) {
        u.overlays[i] = FullScreen(overlayNames[i], canvasNode);
        // The board reads the pointer itself, so the scissors swipe still
        // reaches it; the overlay only keeps the other buttons out of reach.
        AddImage(u.overlays[i], "", kDim);
        // Hidden until ItemManager raises the highlight flag of this slot, which Sync then copies
        // to the node.
        u.overlays[i]->SetActive(false);
    }
    AddText(u.overlays[0], "Hint", {0, 300}, {900, 100}, "Swipe across a rope to cut it", 50.0f, {1, 1, 1, 1});
    // The freeze, shuffle and moves overlays ask for a confirming press. The cut overlay has a
    // hint but no such button, since there the swipe itself is the action.
    ButtonBox("UseButton", u.overlays[1], {0, 200}, {360, 140}, "button_green", "Use", "ItemManager.FreezeButton",
              [this] { itemManager->FreezeButton(); });
    ButtonBox("UseButton", u.overlays[2], {0, 200}, {360, 140}, "button_green", "Use", "ItemManager.ShuffleButton",
              [this] { itemManager->ShuffleButton(); });
    ButtonBox("UseButton", u.overlays[3], {0, 200}, {360, 140}, "button_green", "Use", "ItemManager.MovesButton",
              [this] { itemManager->MovesButton(); });
    u.tutorial = FullScreen("Tutorial", canvasNode);
    AddImage(u.tutorial, "", kDim);
    AddText(u.tutorial, "Hint", {0, 300}, {900, 100}, "Tap the new booster!", 50.0f, {1, 1, 1, 1});
    // The hand starts in the middle; while the tutorial is shown, Sync places it next to the
    // booster that was lifted into it.
    u.hand = Centered("HandTut", u.tutorial, {0, 0}, {120, 120});
    AddImage(u.hand, "hand", {1, 1, 1, 1}, false);
    u.tutorial->SetActive(false);

    // Popups, each over a dim screen that blocks what lies under it.
    auto popup = [&](const char* name, const char* title) {
        // The full-screen root carries the dim picture and is what gets shown or hidden. It starts
        // hidden, as a popup must not cover the screen before it is opened.
        Node* n = FullScreen(name, canvasNode);
        AddImage(n, "", kDim);
        Node* panel = Centered("Panel", n, {0, 0}, {860, kCardH});
        AddImage(panel, "popup_bg", kPanel);
        AddText(panel, "Title", kTitleAt, kTitleSize, title, 64.0f, kWhite)->bold = true;
        n->SetActive(false);
        // Callers get the card, to lay their widgets on. They reach the root through parent() and
        // put the popup's behaviour there, so the dim picture and the card appear and vanish
        // together.
        return panel;
    };
    // Popups skinned by the level state: background, title and close images.
    // The ribbon's caption, when its picture carries no words of its own.
    auto skinned = [&](PopupStateChange* p, Node* panel, const char* caption = "") {
        auto* bg = panel->GetBehaviour<ui::Image>();
        Node* title = Centered("TitleImg", panel, kTitleAt, kTitleSize);
        auto* titleImg = AddImage(title, "", {1, 1, 1, 1}, false);
        // The caption must not be null, because its first character is read; an empty one adds no
        // text.
        if (*caption) AddText(title, "Caption", {0, 0}, kTitleSize, caption, 60.0f, kWhite)->bold = true;
        // Moves the ribbon behind the card's other children. It is made after the close button, so
        // without this step it would be drawn over it.
        title->SetSiblingIndex(0);
        // The close button is looked up by name at this moment, so it must be added before this
        // helper is called. If it isn't there the entry stays null and Sync leaves its picture
        // alone.
        auto* x = panel->Find("CloseButton") ? panel->Find("CloseButton")->GetBehaviour<ui::Image>() : nullptr;
        u.skins.push_back({p, {bg, titleImg, x}});
    };

    Node* purchasePanel = popup("PurchaseItemPopup", "");
    purchaseItemPopup = purchasePanel->parent()->AddBehaviour<PurchaseItemPopup>();
    u.purchaseTitle = AddText(purchasePanel, "PurchaseItemPopup.titleTextImg", {0, 240}, {700, 80}, "", 48.0f);
    u.purchaseDescription = AddText(purchasePanel, "PurchaseItemPopup.description", {0, -60}, {760, 150}, "", 42.0f);
    Node* purchaseWallet = Centered("Coins", purchasePanel, {0, -180}, {300, 80});
    AddImage(purchaseWallet, "coin_frame", {1, 0.93f, 0.7f, 1}, false);
    u.purchaseCoins = AddText(purchaseWallet, "PurchaseItemPopup.totalCoinText", {30, 0}, {240, 80}, "", 42.0f);
    // The empty label leaves the button bare; the coin and the price below are laid on it side by
    // side.
    ButtonBox("BuyButton", purchasePanel, {0, -330}, {420, 150}, "button_green", "", "PurchaseItemPopup.BuyItem",
              [this] { purchaseItemPopup->BuyItem(); });
    AddImage(Centered("Coin", purchasePanel->Find("BuyButton"), {-110, 0}, {70, 70}), "coin", {1, 1, 1, 1}, false);
    u.purchasePrice = AddText(purchasePanel->Find("BuyButton"), "PurchaseItemPopup.coinText", {30, 0}, {280, 140}, "",
                              52.0f, {1, 1, 1, 1});
    ButtonBox("CloseButton", purchasePanel, kCloseAt, kCloseSize, "button_close", "X", "PurchaseItemPopup.ClosePopup",
              [this] { purchaseItemPopup->ClosePopup(); });
    skinned(purchaseItemPopup, purchasePanel, "Booster");
    u.purchaseIcon = AddImage(Centered("IconImg", purchasePanel, {0, 100}, {180, 180}), "", {1, 1, 1, 1}, false);
    Node* unlockPanel = popup("UnlockItemPopup", "");
    unlockItemPopup = unlockPanel->parent()->AddBehaviour<UnlockItemPopup>();
    u.unlockName = AddText(unlockPanel, "UnlockItemPopup.itemNameText", {0, 240}, {700, 80}, "", 56.0f);
    u.unlockDescription = AddText(unlockPanel, "UnlockItemPopup.description", {0, -90}, {760, 150}, "", 42.0f);
    ButtonBox("ClaimButton", unlockPanel, {0, -300}, {420, 150}, "button_green", "Claim", "UnlockItemPopup.Claim",
              [this] { unlockItemPopup->Claim(); });
    ButtonBox("CloseButton", unlockPanel, kCloseAt, kCloseSize, "button_close", "X", "UnlockItemPopup.ClosePopup",
              [this] { unlockItemPopup->ClosePopup(); });
    skinned(unlockItemPopup, unlockPanel, "New booster!");
    u.unlockIcon = AddImage(Centered("IconImg", unlockPanel, {0, 90}, {200, 200}), "", {1, 1, 1, 1}, false);

    // Lives panel: its countdown runs on the node that stays active.
    lifeProcess = Node::Create("LifeProcess", u.screens)->AddBehaviour<LifeProcess>();
    // The text sits on the home screen's heart pill although its behaviour lives on the
    // never-hidden node, so the countdown goes on while the home screen is hidden.
    u.lifeTimeText = AddText(u.heartZone, "LifeProcess.timeText", {70, 0}, {180, 100}, "Max", 46.0f);

    // Win: the reward, Continue and the doubled reward.
    {
        Node* panel = popup("WinPopup", "Level Complete!");
        Node* root = panel->parent();
        winPopup = root->AddBehaviour<WinPopup>();
        u.win.root = root;
        // This group lets Sync lock or open the whole popup for input with one flag.
        u.win.group = root->AddBehaviour<ui::CanvasGroup>();
        // The burst turns behind the trophy while the popup is up.
        u.win.burst = Centered("Burst", panel, {0, 50}, {440, 440});
        AddImage(u.win.burst, "win_burst", {1, 1, 1, 1}, false);
        // The counter is 300 wide around x = -170, so its left end is at -320. The coins' landing
        // point adds 42 to that and comes to (-278, 225). Moving or resizing the counter means
        // changing that point too.
        Node* counter = Centered("CoinCounter", panel, {-170, 225}, {300, 100});
        u.win.counter = counter;
        // The coins land on the counter's coin, at its left end.
        winPopup->targetPoint = {-170.0f - 150.0f + 42.0f, 225.0f};
        AddImage(counter, "coin_frame", {1, 0.93f, 0.7f, 1}, false);
        u.win.coinText = AddText(counter, "WinPopup.coinText", {30, 0}, {220, 90}, "0", 50.0f);
        Node* rewardBox = Centered("Reward", panel, {120, 225}, {260, 100});
        Node* trophy = Centered("Trophy", panel, {0, 50}, {240, 240});
        AddImage(trophy, "trophy", {1, 1, 1, 1}, false);
        // First entry of the price list; the label on the doubled-reward button is the second.
        u.win.priceText.push_back(AddText(rewardBox, "WinPopup.priceText", {0, 0}, {260, 90}, "", 56.0f));
        Node* cont = ButtonBox("ContinueButton", panel, {0, -330}, {460, 150}, "button_green", "Continue",
                               "WinPopup.Continue", [this] { winPopup->Continue(); });
        // A shade over the button that takes no touches itself. It changes only the look; whether
        // the button reacts is decided separately.
        u.win.continueShadow = Centered("Shadow", cont, {0, 0}, {460, 150});
        AddImage(u.win.continueShadow, "", {0, 0, 0, 0.35f}, false);
        Node* x2 = ButtonBox("X2Button", panel, {0, -160}, {460, 150}, "button_orange", "", "WinPopup.X2_Reward",
                             [this] { winPopup->X2_Reward(); });
        u.win.x2Group = x2->AddBehaviour<ui::CanvasGroup>();
        u.win.priceText.push_back(AddText(x2, "WinPopup.priceText.x2", {0, 0}, {240, 140}, "", 50.0f, {1, 1, 1, 1}));
        AddText(x2, "Ad", {-170, 0}, {90, 140}, "AD", 40.0f, {1, 1, 1, 1});
        u.win.x2Shadow = Centered("Shadow", x2, {0, 0}, {460, 150});
        AddImage(u.win.x2Shadow, "", {0, 0, 0, 0.35f}, false);
        u.win.x2Loading = Centered("Loading", x2, {180, 0}, {70, 70});
        AddImage(u.win.x2Loading, "loading", {1, 1, 1, 1}, false);
        u.win.adsNotReady = AddText(panel, "WinPopup.adsNotReady", {0, -60}, {700, 60}, "No video available right now",
                                    38.0f, {0.85f, 0.2f, 0.2f, 1})
                                ->node();
        u.win.adsNotReady->SetActive(false);
        // One node for each coin that WinPopup animates. Sync reads coinEffects with the same
        // index, so the count has to stay tied to kCoinImages.
        for (int i = 0; i < WinPopup::kCoinImages; ++i) {
            Node* c = Centered("Coin", panel, {0, 0}, {70, 70});
            AddImage(c, "coin", {1, 0.85f, 0.2f, 1}, false);
            c->SetActive(false);
            u.win.coins.push_back(c);
        }
    }
    // Time out: a continue for coins.
    {
        Node* panel = popup("TimeOut", "");
        Node* root = panel->parent();
        timeOut = root->AddBehaviour<TimeOut>();
        ButtonBox("CloseButton", panel, kCloseAt, kCloseSize, "button_close", "X", "TimeOut.Close",
                  [this] { timeOut->Close(); });
        skinned(timeOut, panel);
        // The same picture that the skin helper has just listed. Sync writes the level-state skin
        // to it first and TimeOut's own title afterwards, so TimeOut's choice is what shows.
        u.timeOut.title = panel->Find("TitleImg")->GetBehaviour<ui::Image>();
        Node* icon = Centered("Icon", panel, {0, 90}, {200, 200});
        u.timeOut.icon = AddImage(icon, "iconTimeOut", {1, 1, 1, 1}, false);
        u.timeOut.bonusText = AddText(panel, "TimeOut.bonusText", {150, 30}, {200, 90}, "", 60.0f);
        u.timeOut.description = AddText(panel, "TimeOut.description", {0, -90}, {760, 120}, "", 42.0f);
        Node* coins = Centered("Coins", panel, {0, 240}, {300, 80});
        AddImage(coins, "coin_frame", {1, 0.93f, 0.7f, 1}, false);
        u.timeOut.coinText = AddText(coins, "TimeOut.coinText", {30, 0}, {240, 80}, "", 44.0f);
        Node* buy = ButtonBox("ContinueButton", panel, {0, -300}, {460, 150}, "button_green", "", "TimeOut.Continue",
                              [this] { timeOut->Continue(); });
        AddImage(Centered("Coin", buy, {-120, 0}, {70, 70}), "coin", {1, 1, 1, 1}, false);
        u.timeOut.priceText = AddText(buy, "TimeOut.priceText", {30, 0}, {300, 140}, "", 52.0f, {1, 1, 1, 1});
        (void)root;
    }
    // Retry: a life already taken, or the replay button's question.
    {
        Node* panel = popup("RetryPopup", "");
        retryPopup = panel->parent()->AddBehaviour<RetryPopup>();
        ButtonBox("CloseButton", panel, kCloseAt, kCloseSize, "button_close", "X", "RetryPopup.Close",
                  [this] { retryPopup->Close(); });
        skinned(retryPopup, panel, "Retry");
        u.retry.topDes = AddText(panel, "RetryPopup.topDes", {0, 240}, {760, 90}, "", 56.0f);
        Node* heart = Centered("Heart", panel, {0, 60}, {200, 200});
        AddImage(heart, "heart_big", {0.95f, 0.3f, 0.35f, 1}, false);
        // A child of the heart picture. Sync hides the heart through this text's parent, so the
        // two have to stay nested this way.
        u.retry.heartText = AddText(heart, "RetryPopup.heartText", {0, 0}, {200, 200}, "", 70.0f, {1, 1, 1, 1});
        u.retry.botDes = AddText(panel, "RetryPopup.botDes", {0, -110}, {760, 80}, "You will lose one heart", 40.0f)
                             ->node();
        Node* ok = ButtonBox("OkButton", panel, {0, -280}, {460, 150}, "retrySprite", "", "RetryPopup.OkButton",
                             [this] { retryPopup->OkButton(); });
        // RetryPopup chooses the button's sprite, so its picture is kept for Sync to change.
        u.retry.button = ok->GetBehaviour<ui::Image>();
        // The two captions lie on the same spot and each follows its own RetryPopup flag, so one
        // button can serve both questions.
        u.retry.retryText = AddText(ok, "RetryPopup.retryText", {0, 0}, {420, 140}, "Retry", 52.0f, {1, 1, 1, 1})->node();
        u.retry.giveupText =
            AddText(ok, "RetryPopup.giveupText", {0, 0}, {420, 140}, "Give up", 52.0f, {1, 1, 1, 1})->node();
    }
    // Give up: leaving a started level.
    {
        Node* panel = popup("GiveupPopup", "");
        giveupPopup = panel->parent()->AddBehaviour<GiveupPopup>();
        ButtonBox("CloseButton", panel, kCloseAt, kCloseSize, "button_close", "X", "GiveupPopup.ClosePopup",
                  [this] { giveupPopup->ClosePopup(); });
        skinned(giveupPopup, panel, "Give up");
        AddText(panel, "GiveupPopup.text", {0, 150}, {760, 200}, "If you leave now you will lose one heart!", 46.0f);
        ButtonBox("GiveUpButton", panel, {0, -250}, {460, 150}, "button_red", "Give up", "GiveupPopup.GiveUp",
                  [this] { giveupPopup->GiveUp(); });
    }
    // No lives / top up.
    {
        Node* panel = popup("NoHeartLeft", "");
        noHeartLeft = panel->parent()->AddBehaviour<NoHeartLeft>();
        ButtonBox("CloseButton", panel, kCloseAt, kCloseSize, "button_close", "X", "NoHeartLeft.ClosePopup",
                  [this] { noHeartLeft->ClosePopup(); });
        // The popup has two faces, out of lives and topping up. Each has its own title and button
        // row in the same place, and Sync shows them by NoHeartLeft's two flags.
        u.noHeart.noHeartTitle =
            AddText(panel, "NoHeartLeft.noHeartLeftTitle", kTitleAt, kTitleSize, "No more lives", 62.0f, kWhite)->node();
        u.noHeart.refillTitle =
            AddText(panel, "NoHeartLeft.refillHeartTitle", kTitleAt, kTitleSize, "Refill lives", 62.0f, kWhite)->node();
        Node* heart = Centered("Heart", panel, {0, 150}, {220, 220});
        AddImage(heart, "heart_big", {0.95f, 0.3f, 0.35f, 1}, false);
        u.noHeart.heartText = AddText(heart, "NoHeartLeft.heartText", {0, 0}, {220, 220}, "", 76.0f, {1, 1, 1, 1});
        u.noHeart.timeText = AddText(panel, "LifeProcess.time_NoHeartLeft_text", {0, -10}, {400, 80}, "", 46.0f);
        // Out of lives: one life for coins or for a rewarded ad (the ad button
        // takes every press; with no ad ready the press only ends the request).
        u.noHeart.noHeartButton = Centered("NoLives", panel, {0, -200}, {760, 150});
        Node* noLivesCoin =
            ButtonBox("RefillCoinButton", u.noHeart.noHeartButton, {-190, 0}, {360, 150}, "button_green", "",
                      "NoHeartLeft.RefillWithCoin", [this] { noHeartLeft->RefillWithCoin(); });
        AddImage(Centered("Coin", noLivesCoin, {-110, 0}, {64, 64}), "coin", {1, 1, 1, 1}, false);
        AddText(noLivesCoin, "Price", {30, 0}, {240, 140}, std::to_string(GlobalValues::refillPrice), 52.0f,
                {1, 1, 1, 1});
        ButtonBox("RefillAdsButton", u.noHeart.noHeartButton, {190, 0}, {360, 150}, "button_orange", "Free",
                  "NoHeartLeft.RefillWithAds", [this] { noHeartLeft->RefillWithAds(); });
        // Two 360-wide buttons at -190 and 190 leave 20 units between them and reach 370 to each
        // side, inside the 760-wide row.
        u.noHeart.refillButton = Centered("Refill", panel, {0, -200}, {760, 150});
        // The argument "TopUp" sets this button apart from the one in the out-of-lives row, which
        // has the same scene name and calls the same method.
        ButtonBox("RefillCoinButton", u.noHeart.refillButton, {-190, 0}, {360, 150}, "button_green", "",
                  "NoHeartLeft.RefillWithCoin", [this] { noHeartLeft->RefillWithCoin(); }, "TopUp");
        Node* coinButton = u.noHeart.refillButton->Find("RefillCoinButton");
        AddImage(Centered("Coin", coinButton, {-110, 0}, {64, 64}), "coin", {1, 1, 1, 1}, false);
        AddText(coinButton, "Price", {30, 0}, {240, 140}, std::to_string(GlobalValues::refillPrice), 52.0f,
                {1, 1, 1, 1});
        Node* ad = ButtonBox("RefillAdsButton", u.noHeart.refillButton, {190, 0}, {360, 150}, "button_orange",
                             "Free", "NoHeartLeft.RefillWithAds", [this] { noHeartLeft->RefillWithAds(); }, "TopUp");
        // Only the top-up row's ad button gets a group, a shade and a loading mark. NoHeartLeft
        // can therefore disable it while the coin button beside it stays usable.
        u.noHeart.refillGroup = ad->AddBehaviour<ui::CanvasGroup>();
        u.noHeart.refillShadow = Centered("Shadow", ad, {0, 0}, {360, 150});
        AddImage(u.noHeart.refillShadow, "", {0, 0, 0, 0.35f}, false);
        u.noHeart.refillLoading = Centered("Loading", ad, {130, 0}, {70, 70});
        AddImage(u.noHeart.refillLoading, "loading", {1, 1, 1, 1}, false);
    }
    // Main menu: the bottom bar over the home screen.
    {
        Node* root = Rect("MainMenu", canvasNode, {0, 0}, {1, 0}, {0.5f, 0.0f}, {0, 0}, {0, 260});
        mainMenu = root->AddBehaviour<MainMenu>();
        // MainMenu is given the canvas it belongs to, so a supplied canvas node must carry a
        // Canvas behaviour for this link to be set.
        mainMenu->canvasScaler = canvasNode->GetBehaviour<ui::Canvas>();
        // The banner's room at the screen's bottom edge, as tall as the banner;
        // the bar sits on top of it.
        Node* banner = Rect("BannerRect", root, {0, 0}, {1, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        AddImage(banner, "", {0.1f, 0.1f, 0.12f, 1.0f}, false);
        u.bannerRect = banner->GetBehaviour<ui::RectTransform>();
        u.mainMenuBar = Rect("BotHome", root, {0, 0}, {1, 0}, {0.5f, 0.0f}, {0, 0}, {0, 200});
        AddImage(u.mainMenuBar, "menu_panel", kPanel, false);
        // In the bar, clear of the Play button above it.
        u.addLives = ButtonBox("AddLivesButton", u.mainMenuBar, {0, 0}, {150, 150}, "button_add_heart", "+",
                               "MainMenu.AddHeartButton", [this] { mainMenu->AddHeartButton(); });
        // Stays hidden until the menu is opened, which Start does when the game begins in the Home
        // state.
        root->SetActive(false);
    }
    // Settings: the panel is laid out by where it opened.
    {
        Node* root = FullScreen("SettingPopup", canvasNode);
        AddImage(root, "", kDim);
        settingPopup = root->AddBehaviour<SettingPopup>();
        // The height and position here are just starting values. Sync overwrites the card's size
        // and its y with SettingPopup's on every frame, so a lasting change belongs there.
        Node* panel = Centered("bgRect", root, {0, 91}, {712.3f, 543});
        AddImage(panel, "popup_bg", kPanel);
        u.settings.bg = panel->GetBehaviour<ui::RectTransform>();
        // Rows from the top; title, toggles and privacy fit the shortest card (360 high).
        Rect("Title", panel, top, top, {0.5f, 0.5f}, {0, -60}, {560, 100});
        AddText(panel->Find("Title"), "SettingPopup.title", {0, 0}, {560, 100}, "Settings", 64.0f, kWhite)->bold = true;
        ButtonBox("CloseButton", panel, {0, 0}, {84, 84}, "button_close", "X", "SettingPopup.CloseButton",
                  [this] { settingPopup->CloseButton(); });
        auto* closeRt = panel->Find("CloseButton")->GetBehaviour<ui::RectTransform>();
        // Pinned to the card's top right corner, the button follows it when the card changes size.
        // Its centre is 60 units in from both edges and it is 84 wide, which leaves an 18-unit
        // margin.
        closeRt->anchorMin = closeRt->anchorMax = {1, 1};
        closeRt->anchoredPosition = {-60, -60};
        // Four switches share the row, so each is a little narrower than the card would allow one.
        constexpr float kToggleW = 160.0f;
        auto toggle = [&](const char* name, float x, const char* method, std::function<void()> onClick, Node*& on,
                          Node*& off, float fontSize = 40.0f) {
            // What it switches above, the switch below: the track's colour,
            // the knob's side and the word all say on or off.
            Node* b = Rect(name, panel, top, top, {0.5f, 0.5f}, {x, -192}, {kToggleW, 110});
            // A fully transparent picture makes the whole 160 x 110 cell the touch area, since the
            // switch drawings inside it take no touches.
            AddImage(b, "", {0, 0, 0, 0});
            AddButton(b, method, "", std::move(onClick));
            // Builds one complete look of the switch. Both looks lie in the same cell and are
            // returned through the on and off references; Sync shows one or the other, so a press
            // needs no redrawing here.
            auto face = [&](const char* faceName, const char* sprite) {
                Node* f = Centered(faceName, b, {0, 0}, {kToggleW, 110});
                // The size is capped at 36: the default of 40 becomes 36, while 34, 24 and 22 pass
                // unchanged. The longer names use the smaller sizes to stay within the 160-wide
                // cell.
                AddText(f, "Label", {0, 30}, {kToggleW, 44}, name, std::min(fontSize, 36.0f));
                AddImage(Centered("Switch", f, {0, -24}, {140, 58}), sprite, kWhite, false);
                return f;
            };
            on = face("On", "toggle_on");
            off = face("Off", "toggle_off");
        };
        // The switches stand at -255, -85, 85 and 255. That is 170 apart for a width of 160, so 10
        // units separate them and the row spans 670 of the card's 712.3.
        toggle("Sound", -255, "SettingPopup.SoundButton", [this] { settingPopup->SoundButton(); }, u.settings.soundOn,
               u.settings.soundOff, 34.0f);
        toggle("Vibrate", -85, "SettingPopup.VibrateButton", [this] { settingPopup->VibrateButton(); },
               u.settings.vibrateOn, u.settings.vibrateOff, 34.0f);
        toggle("Notifications", 85, "SettingPopup.NotificationButton", [this] { settingPopup->NotificationButton(); },
               u.settings.notificationsOn, u.settings.notificationsOff, 22.0f);
        toggle("Colour-blind", 255, "SettingPopup.ColourMarksButton", [this] { settingPopup->ColourMarksButton(); },
               u.settings.colourMarksOn, u.settings.colourMarksOff, 24.0f);
        Node* privacy = ButtonBox("PrivacyButton", panel, {0, 0}, {420, 80}, "button_blue", "Privacy policy",
                                  "SettingPopup.PrivacyPolicy", [this] { settingPopup->PrivacyPolicy(); });
        auto* prt = privacy->GetBehaviour<ui::RectTransform>();
        // Hung from the card's top edge: the centre is 300 below it and the button is 80 high, so
        // it ends 340 down and still fits the 360-high card.
        prt->anchorMin = prt->anchorMax = {0.5f, 1};
        prt->anchoredPosition = {0, -300};
        u.settings.rate = ButtonBox("RateButton", panel, {0, 0}, {420, 110}, "button_orange", "Rate us",
                                   "SettingPopup.RateButton", [this] { settingPopup->RateButton(); });
        auto* rrt = u.settings.rate->GetBehaviour<ui::RectTransform>();
        rrt->anchorMin = rrt->anchorMax = {0.5f, 1};
        rrt->anchoredPosition = {0, -420};
        u.settings.home = ButtonBox("HomeButton", panel, {0, 0}, {420, 120}, "button_green", "Home",
                                   "SettingPopup.HomeButton", [this] { settingPopup->HomeButton(); });
        auto* hrt = u.settings.home->GetBehaviour<ui::RectTransform>();
        // Pinned to the bottom edge instead, so it moves with the card's height. It covers the
        // span from 30 to 150 units above that edge.
        hrt->anchorMin = hrt->anchorMax = {0.5f, 0};
        hrt->anchoredPosition = {0, 90};
        root->SetActive(false);
    }
    // Rating prompt: five stars and OK.
    {
        Node* panel = popup("Rate", "Enjoying Plexo Vora?");
        // The question is the longest title: smaller, and clear of the close button.
        if (Node* title = panel->Find("Title")) {
            // The panel already has a title made by the shared helper, so it is adjusted in place
            // instead of adding a second one.
            title->GetBehaviour<ui::RectTransform>()->sizeDelta = {600, 100};
            title->GetBehaviour<ui::Text>()->fontSize = 52.0f;
        }
        rate = panel->parent()->AddBehaviour<Rate>();
        AddText(panel, "Rate.description", {0, 230}, {760, 120}, "Tap a star to rate us!", 44.0f);
        for (int i = 0; i < 5; ++i) {
            // The stars' centres run -280, -140, 0, 140 and 280; at 120 wide each, 20 units lie
            // between neighbours.
            Node* slot = Centered("Star", panel, {-280.0f + 140.0f * i, 40}, {120, 120});
            AddImage(slot, "star_empty", {0.85f, 0.85f, 0.85f, 1});
            // Stars count from 1 for the rating and for the button's argument, while the loop and
            // the stars array count from 0. The index is captured by value, so each button keeps
            // its own number.
            AddButton(slot, "Rate.StarButton", std::to_string(i + 1), [this, i] { rate->StarButton(i + 1); });
            Node* full = Centered("Full", slot, {0, 0}, {120, 120});
            u.rate.stars[i] = AddImage(full, "star_full", {1, 1, 1, 0}, false);
        }
        Node* ok = ButtonBox("OkButton", panel, {0, -250}, {420, 150}, "button_green", "", "Rate.OkButton",
                             [this] { rate->OkButton(); });
        u.rate.okImg = ok->GetBehaviour<ui::Image>();
        u.rate.ok = ok->GetBehaviour<ui::Button>();
        u.rate.okText = AddText(ok, "Rate.okText", {0, 0}, {400, 140}, "OK", 56.0f);
        ButtonBox("CloseButton", panel, kCloseAt, kCloseSize, "button_close", "X", "Rate.ClosePopup",
                  [this] { rate->ClosePopup(); });
    }
    // The level map on the home screen: a rope and ten markers from the current level up.
    {
        // The markers take their sprite's own size; the current level's is the larger.
        ui::Image::SetSpriteSize("level_marker", {150, 150});
        // The size set here is what SetNativeSize applies when Sync gives a marker this sprite, so
        // the current level's marker grows to 200 without a special case in Sync.
        ui::Image::SetSpriteSize("level_marker_current", {200, 200});
        Node* zone = Centered("LevelZone", u.home, {0, 150}, {600, 1200});
        levelZone = zone->AddBehaviour<LevelZone>();
        // One marker step up: the current level's marker sits above the Play button.
        Node* voraParent = Centered("VoraParent", zone, {0, 300}, {600, 1200});
        for (int i = 0; i < LevelZone::kVoraPieces; ++i) {
            Node* piece = Centered("Vora", voraParent, {0, i * LevelZone::dis_vora - 600.0f}, {40, 80});
            AddImage(piece, "vora_piece", {0.95f, 0.55f, 0.3f, 1}, false);
        }
        Node* levelParent = Centered("LevelParent", zone, {0, 300}, {600, 1200});
        for (int i = 0; i < LevelZone::kMarkers; ++i) {
            // A starting position only; Sync moves every marker that has a level unit to the
            // position LevelZone works out for it.
            Node* m = Centered("LevelUnit", levelParent, {0, i * 300.0f - 700.0f}, {170, 170});
            u.markers.push_back(m);
            u.markerIcons.push_back(AddImage(m, "level_marker", {1, 1, 1, 1}, false));
            // The index in the name keeps the labels apart, giving "LevelUnit.number.0",
            // "LevelUnit.number.1" and so on.
            u.markerNumbers.push_back(AddText(m, ("LevelUnit.number." + std::to_string(i)).c_str(), {0, 0},
                                              {170, 170}, "", 60.0f, {1, 1, 1, 1}));
        }
        // Markers going up off the screen go into the sky: the top of the map
        // fades into the backdrop, under the counters and buttons.
        Node* fade = Rect("MapFade", u.home, top, top, {0.5f, 1.0f}, {0, 0}, {1080, 520});
        // Re-anchored from the top centre to the whole top edge. With a width of 0 it then matches
        // the canvas on every aspect ratio, where a fixed 1080 would leave gaps on a wider one.
        fade->GetBehaviour<ui::RectTransform>()->anchorMin = {0, 1};
        fade->GetBehaviour<ui::RectTransform>()->anchorMax = {1, 1};
        fade->GetBehaviour<ui::RectTransform>()->sizeDelta = {0, 520};
        AddImage(fade, "map_fade", kHomeSky, false);
        // The level picker is a testers' tool: shown only while the host's
        // test switch is on.
        u.selectLevelButton = ButtonBox("SelectLevelButton", u.home, {-440, 720}, {130, 130}, "button_levels", "",
                                        "SelectLevel.OpenPopup", [this] { selectLevel->OpenPopup(); });
        Node* qa = Centered("QA", u.selectLevelButton, {42, -50}, {76, 44});
        AddImage(qa, "badge", {0.98f, 0.58f, 0.20f, 1}, false);
        AddText(qa, "Label", {0, 0}, {70, 40}, "QA", 28.0f, kWhite)->bold = true;
        // The counters, the buttons and Play stay above the map.
        for (const char* name : {"Coins", "HeartZone", "SettingButton", "SelectLevelButton", "PlayButton"})
            if (Node* n = u.home->Find(name)) n->SetAsLastSibling();
    }
    // The level picker.
    {
        Node* panel = popup("SelectLevel", "Level picker");
        selectLevel = panel->parent()->AddBehaviour<SelectLevel>();
        AddText(panel, "Note", {0, 240}, {720, 70}, "Testers only: play any level from 1 to 950", 36.0f,
                {0.45f, 0.42f, 0.55f, 1});
        Node* field = Centered("Field", panel, {0, 90}, {500, 130});
        AddImage(field, "input_bg", {1, 1, 1, 1});
        u.levelInput = field->AddBehaviour<ui::InputField>();
        u.levelInput->sceneName = "SelectLevel.level_InputField";
        u.levelInput->placeholder = "1 - 950";
        u.levelInputText = AddText(field, "SelectLevel.level_InputField", {0, 0}, {480, 110}, "", 56.0f);
        u.levelInput->onValueChanged.Subscribe(selectLevel, [this](std::string text) { selectLevel->OnInputChanged(text); });
        u.levelMessage = AddText(panel, "SelectLevel.message", {0, -40}, {760, 70}, "", 40.0f, {0.85f, 0.2f, 0.2f, 1});
        ButtonBox("PlayButton", panel, {0, -250}, {420, 150}, "button_green", "Play", "SelectLevel.PlayButton",
                  [this] {
                      // Copies the field's text at the moment of the press, so the level that gets
                      // played is the one shown in the field.
                      selectLevel->level_InputField = ui_->levelInput->text;
                      selectLevel->PlayButton();
                  });
        ButtonBox("CloseButton", panel, kCloseAt, kCloseSize, "button_close", "X", "SelectLevel.ClosePopup",
                  [this] { selectLevel->ClosePopup(); });
    }
    // The notification question: allow, or not now.
    {
        Node* panel = popup("NotificationPermission", "Notifications");
        // This card is 700 high, so its top edge is 350 above the centre and the shared title
        // height of 375 would lie outside it. The title moves to 290, which is 60 below the edge.
        if (auto* rt = panel->GetBehaviour<ui::RectTransform>()) rt->sizeDelta = {860, 700};
        if (Node* title = panel->Find("Title")) title->GetBehaviour<ui::RectTransform>()->anchoredPosition = {0, 290};
        notificationPermission = panel->parent()->AddBehaviour<NotificationPermissionPopup>();
        AddText(panel, "NotificationPermissionPopup.text", {0, 70}, {760, 220},
                "May Plexo Vora remind you when your lives are full and new knots are waiting?", 44.0f);
        ButtonBox("AllowButton", panel, {-190, -200}, {340, 140}, "button_green", "Allow",
                  "NotificationPermissionPopup.Allow", [this] { notificationPermission->Allow(); });
        ButtonBox("NotNowButton", panel, {190, -200}, {340, 140}, "button_blue", "Not now",
                  "NotificationPermissionPopup.NotNow", [this] { notificationPermission->NotNow(); });
    }
    // More games: a home-screen button, shown while some app of the catalogue
    // qualifies, opening a popup with the horizontal strip of previews. The
    // unit sits on the never-hidden node so its downloads outlive the popup.
    {
        Node* panel = popup("RelatedApps", "More games");
        Node* root = panel->parent();
        relatedApps = Node::Create("VeyRelatedApps", u.screens)->AddBehaviour<VeyRelatedApps>();
        Node* viewport = Centered("Scroll", panel, {0, -30}, {800, 600});
        // Takes touches, so a drag that starts between two previews still lands on the strip. The
        // mask below clips previews that reach beyond the viewport.
        AddImage(viewport, "", {0.9f, 0.88f, 0.84f, 1.0f}, true);
        viewport->AddBehaviour<ui::RectMask>();
        // Anchored to the viewport's left edge with its pivot on the left as well, so added width
        // extends to the right. It starts with no width.
        Node* content = Rect("Content", viewport, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {0, 560});
        auto* scroll = viewport->AddBehaviour<ui::ScrollView>();
        scroll->viewport = viewport->GetBehaviour<ui::RectTransform>();
        scroll->content = content->GetBehaviour<ui::RectTransform>();
        relatedApps->RelatedAppsObject = root;
        relatedApps->scroll = scroll;
        relatedApps->scrollContent = content;
        // A factory that builds one preview card under the given parent. It captures nothing from
        // this scene; the item comes back with its pictures and name text linked, ready to be
        // filled.
        relatedApps->itemTemplate = [](Node* parent) {
            Node* n = Centered("RelatedAppsItem", parent, {0, 0}, {340, 540});
            AddImage(n, "panel_white", {1, 1, 1, 1});
            auto* item = n->AddBehaviour<RelatedAppsItem>();
            Node* video = Centered("Video", n, {0, 60}, {320, 400});
            item->rImg = video->AddBehaviour<ui::RawImage>();
            // The video picture begins hidden with the loading mark in its place, so an item whose
            // preview hasn't arrived doesn't show an empty frame.
            video->SetActive(false);
            item->iLoading = AddImage(Centered("Loading", n, {0, 60}, {120, 120}), "icon_loading", {0.4f, 0.4f, 0.5f, 1}, false);
            Node* icon = Centered("Icon", n, {-110, -210}, {90, 90});
            item->iconImg = icon->AddBehaviour<ui::RawImage>();
            item->appNameText = AddText(n, "RelatedAppsItem.appName", {50, -210}, {220, 90}, "", 34.0f);
            AddButton(n, "RelatedAppsItem.OnClick", "", [item] { item->OnClick(); });
            return item;
        };
        ButtonBox("CloseButton", panel, kCloseAt, kCloseSize, "button_close", "X", "VeyRelatedApps.HideRelatedApps",
                  [this] { relatedApps->HideRelatedApps(); });
        // Made after the home screen's other buttons were raised above the map, so as a later
        // child it is above the map already and isn't in that list.
        u.moreGames = ButtonBox("MoreGamesButton", u.home, {440, 540}, {130, 130}, "button_more_games", "+",
                                "VeyRelatedApps.ShowRelatedApps", [this] { relatedApps->ShowRelatedApps(); });
        // Hidden until VeyRelatedApps reports that there is something to offer; Sync asks it every
        // frame.
        u.moreGames->SetActive(false);
    }
    // Popups open over the bottom bar: keep the dialogs above it.
    for (Node* n : {relatedApps->RelatedAppsObject, notificationPermission->node(), selectLevel->node(), settingPopup->node(), rate->node(), u.win.root, timeOut->node(), retryPopup->node(), giveupPopup->node(), noHeartLeft->node(),
                    purchaseItemPopup->node(), unlockItemPopup->node()})
        n->SetAsLastSibling();

    // The scene change covers everything, input included.
    Node* cover = FullScreen("SceneChange", canvasNode);
    // Created after the dialogs were moved to the end, which makes it the last child. Made any
    // earlier, it would have ended up below them.
    AddImage(cover, "scene_change", {0.98f, 0.85f, 0.45f, 1.0f});
    u.coverGroup = cover->AddBehaviour<ui::CanvasGroup>();
    sceneChange = cover->AddBehaviour<SceneChange>();
    cover->SetActive(false);
}

// Copies the behaviours' current fields into the nodes, hidden popups included, so a popup is
// right on the first frame it shows. It runs every frame, at the end of Start, and on both sides
// of a press in GameplayWorld::Click. Besides drawing, it tells the unlock effect where the
// boosters are.
void ProgressionScene::Sync() {
    if (!ui_) return;
    Ui& u = *ui_;
    SetText(u.coinText, homeManager->coinText);
    Show(u.heartZone, homeManager->heartZoneShown);
    SetText(u.livesText, std::to_string(LifeSystem::totalLives()));

    // Without explicit links the bars follow the game manager's gameplay view:
    // its node, and its setting / replay / booster-bar references when those
    // are not already these nodes.
    const GameManager* gm = GameManager::Instance();
    // Null when no game manager runs or it has no gameplay view; the fallbacks below then leave
    // the nodes as they are.
    const GameplayController* view = gm ? gm->gameController : nullptr;
    // Copies the other node's own active flag. Null is ignored, and so is a reference to this very
    // node, which has nothing to follow but itself.
    auto mirror = [](Node* mine, const Node* theirs) {
        if (theirs && theirs != mine) Show(mine, theirs->activeSelf());
    };
    // A link given by the creator wins over the gameplay view. Without a link, visibility follows
    // the view's state in the whole hierarchy, so hiding one of the view's parents hides this
    // screen too.
    if (def_.gameplayShown)
        Show(u.gameplay, def_.gameplayShown());
    else if (view && view->node())
        Show(u.gameplay, view->node()->activeInHierarchy());
    const TopUI& bar = *topUI;
    SetText(u.levelText, bar.levelText);
    Show(u.timeBoard, bar.timeBoardShown);
    SetText(u.timeText, bar.timeText);
    // TopUI supplies the scale, which lets it make the clock swell without knowing the node.
    u.timeText->node()->localScale = {bar.timeTextScale, bar.timeTextScale, 1.0f};
    Show(u.movesBoard, bar.movesBoardShown);
    SetText(u.moveText, bar.moveText);
    // One answer drives both buttons; without it each follows its own reference in the gameplay
    // view.
    if (def_.barButtonsShown) {
        Show(u.setting, def_.barButtonsShown());
        Show(u.replay, def_.barButtonsShown());
    } else if (view) {
        mirror(u.setting, view->setting);
        mirror(u.replay, view->replay);
    }
    Show(u.warning, bar.warningShown);
    u.warningImage->color.a = bar.warningAlpha;
    Show(u.warningIcon, bar.warningIconShown);
    if (def_.boosterBarShown)
        Show(u.boosterBar, def_.boosterBarShown());
    else if (view)
        mirror(u.boosterBar, view->botUI);

    FitGameplayToBanner(gm);
    const ItemManager& m = *itemManager;
    // Same slot order as the boosters. Scissors and Shuffle are always on; the other two follow
    // ItemManager's flags.
    const std::array<bool, 4> kindShown{true, m.freezeItemShown, true, m.movesItemShown};
    for (size_t i = 0; i < 4; ++i) {
        Ui::Booster& b = u.boosters[i];
        const ItemBase& item = *b.item;
        Show(b.node, kindShown[i]);
        // Both flags follow the item: a booster that can't be used doesn't react, and it doesn't
        // catch touches meant for what lies under it either.
        b.group->interactable = item.interactable;
        b.group->blocksRaycasts = item.interactable;
        b.bg->sprite = item.bgSprite;
        b.icon->sprite = item.iconSprite;
        Show(b.lock, item.lockObjectShown);
        Show(b.badge, item.numbObjectShown);
        SetText(b.numb, item.numbText);
        Show(b.levelUnlock, item.levelUnlockShown);
        // The unlock tables are searched only while the label is shown.
        if (item.levelUnlockShown) SetText(b.levelUnlockText, UnlockLevelText(item.itemType));
        // ItemManager decides who holds the button, and the node follows. Lifting it above the dim
        // picture is what keeps it pressable while the rest of the bar is covered.
        switch (m.buttonHolder[ItemManager::Slot(item.itemType)]) {
            case ItemManager::Holder::Bar: Reparent(b.node, u.boosterBar); break;
            case ItemManager::Holder::Overlay: Reparent(b.node, u.overlays[i]); break;
            case ItemManager::Holder::Tutorial:
                // Its first child: above the dim, below the hint and the hand that points at it.
                if (b.node->parent() != u.tutorial) {
                    Reparent(b.node, u.tutorial);
                    b.node->SetAsFirstSibling();
                }
                break;
        }
    }
    // The bar's boosters stand in a row, 240 apart; one lifted into its
    // overlay or the tutorial keeps its place on screen.
    {
        // Counts the boosters in use, including one currently lifted out of the bar, so its
        // neighbours don't close the gap.
        const int shown = static_cast<int>(std::count(kindShown.begin(), kindShown.end(), true));
        const ui::Rect barRect = ui::RectTransform::WorldRectOf(u.boosterBar);
        int k = 0;
        for (size_t i = 0; i < 4; ++i) {
            Ui::Booster& b = u.boosters[i];
            if (kindShown[i]) {
                // k advances only for shown boosters. With three shown, x is -240, 0 and 240; with
                // four it is -360, -120, 120 and 360.
                const float x = (static_cast<float>(k++) - static_cast<float>(shown - 1) / 2.0f) * 240.0f;
                const Vec2 onScreen{barRect.center().x + x, barRect.center().y};
                auto* rt = b.node->GetBehaviour<ui::RectTransform>();
                // The wanted place is known on screen, but the position is relative to the
                // holder's centre, so that centre is subtracted. With the bar's centre at (540,
                // 160), the first of three boosters belongs at (300, 160): (-240, 0) inside the
                // bar, or (-240, -800) inside an overlay centred at (540, 960).
                const ui::Rect holder = ui::RectTransform::WorldRectOf(b.node->parent());
                rt->anchoredPosition = onScreen - holder.center();
            }
            // Measured after the node has been placed, so the unlock effect aims at this frame's
            // position. Hidden boosters are reported too, from wherever their node last stood.
            const ui::Rect r = ui::RectTransform::WorldRectOf(b.node);
            itemUnlockEffect->targetPoints[i] = {r.center().x, r.center().y, 0.0f};
        }
    }
    Show(u.overlays[0], m.hightlightCut);
    Show(u.overlays[1], m.highlightFreeze);
    Show(u.overlays[2], m.highlightShuffle);
    Show(u.overlays[3], m.highlightMoves);
    Show(u.tutorial, m.tutorialShown);
    if (m.tutorialShown) {
        // The hand points at the booster it asks for.
        for (size_t i = 0; i < 4; ++i)
            if (m.buttonHolder[i] == ItemManager::Holder::Tutorial) {
                // The holder is looked up by loop index here, so this relies on ItemManager's slot
                // numbers agreeing with the booster order.
                const ui::Rect r = ui::RectTransform::WorldRectOf(u.boosters[i].node);
                auto* hand = u.hand->GetBehaviour<ui::RectTransform>();
                // Anchored to the bottom left corner, the hand's position uses the same origin as
                // the measured rectangle. For a booster centred at (300, 160) it stands at (340,
                // 220).
                hand->anchorMin = hand->anchorMax = {0, 0};
                hand->anchoredPosition = {r.center().x + 40.0f, r.center().y + 60.0f};
            }
    }
    Show(u.freezeEffect, m.freezeEffectShown);
    u.freezeEffectImage->color.a = m.freezeEffectAlpha;
    Show(u.timeBar, m.timeBarShown);
    u.timeBarFill->fillAmount = m.timeBarFill;

    SetText(u.purchaseTitle, std::string(ItemTypeName(PurchaseItemPopup::itemType)));
    SetText(u.purchaseDescription, purchaseItemPopup->description);
    SetText(u.purchaseCoins, purchaseItemPopup->totalCoinText);
    SetText(u.purchasePrice, purchaseItemPopup->coinText);
    u.purchaseIcon->sprite = purchaseItemPopup->iconImg;
    SetText(u.unlockName, unlockItemPopup->itemNameText);
    u.unlockIcon->sprite = unlockItemPopup->iconImg;
    SetText(u.unlockDescription, unlockItemPopup->description);
    u.coverGroup->alpha = sceneChange->alpha;

    SetText(u.lifeTimeText, lifeProcess->timeText);
    // LifeProcess's own text is preferred; while that is empty the stored count is shown, so the
    // heart is never blank.
    SetText(u.livesText, lifeProcess->livesText.empty() ? std::to_string(LifeSystem::totalLives())
                                                        : lifeProcess->livesText);
    for (auto& [popup, imgs] : u.skins) {
        // An empty background or close sprite keeps the picture already there, so the defaults
        // from Build survive until a skin is chosen. The title is copied even when empty. Null
        // pictures are skipped.
        if (imgs[0] && !popup->backgroundImg.empty()) imgs[0]->sprite = popup->backgroundImg;
        if (imgs[1]) imgs[1]->sprite = popup->titleImg;
        if (imgs[2] && !popup->x_buttonImg.empty()) imgs[2]->sprite = popup->x_buttonImg;
    }
    // Win
    {
        const WinPopup& w = *winPopup;
        SetText(u.win.coinText, w.coinText);
        // Stops at the shorter of the two lists, so WinPopup may hold fewer prices than there are
        // labels.
        for (size_t i = 0; i < u.win.priceText.size() && i < w.priceText.size(); ++i)
            SetText(u.win.priceText[i], w.priceText[i]);
        u.win.group->interactable = u.win.group->blocksRaycasts = w.canvasInteractable;
        // Only the reaction is switched off, not the catching of touches, so a press on the
        // disabled button doesn't fall through to what lies behind it.
        u.win.x2Group->interactable = w.x2Interactable;
        Show(u.win.x2Shadow, w.x2ShadowShown);
        Show(u.win.x2Loading, w.x2LoadingShown);
        Show(u.win.continueShadow, w.continueShadowShown);
        // The not-ready animation: the notice shows for a moment after each play.
        const float now = engine::Time::unscaledTime();
        // A changed count restarts the notice, even while an earlier one still shows. Played at
        // 10.0 seconds, it goes at 11.5. Unscaled time keeps it running when game time is slowed
        // or stopped.
        if (w.adsNotReadyPlays != u.win.adsNotReadySeen) {
            u.win.adsNotReadySeen = w.adsNotReadyPlays;
            u.win.adsNotReadyAt = now;
        }
        Show(u.win.adsNotReady, w.IsOpen() && u.win.adsNotReadyAt >= 0.0f && now - u.win.adsNotReadyAt < 1.5f);
        // The coins fly in arcs, each to its own side, swelling on the way.
        for (size_t i = 0; i < u.win.coins.size(); ++i) {
            const WinPopup::CoinImage& c = w.coinEffects[i];
            Show(u.win.coins[i], c.shown);
            const Vec2 way = w.targetPoint - c.start;
            // Held at 1 or more because it divides below: a coin that starts right on its target
            // would otherwise divide by zero.
            const float length = std::max(1.0f, std::sqrt(way.x * way.x + way.y * way.y));
            // The sine is zero at both ends, so each coin leaves from its start and lands exactly
            // on the target. Even coins bend to one side and odd ones to the other, with heights
            // of 70, 100 and 130 in turn. Halfway along, coin 0 is off the straight line by -70
            // and coin 1 by 100.
            const float lift = std::sin(3.14159265f * c.progress) * (i % 2 ? 1.0f : -1.0f) * (70.0f + 30.0f * float(i % 3));
            if (auto* rt = u.win.coins[i]->GetBehaviour<ui::RectTransform>())
                rt->anchoredPosition = c.start + way * c.progress + Vec2{-way.y / length, way.x / length} * lift;
            // Full size at both ends and 1.4 times that halfway.
            const float swell = 1.0f + 0.4f * std::sin(3.14159265f * c.progress);
            u.win.coins[i]->localScale = {swell, swell, 1};
        }
        const float t = engine::Time::time();
        // Only the change from closed to open sets the start time; setting it on every open frame
        // would hold the burst at size zero.
        if (w.IsOpen() && !u.win.wasOpen) u.win.openedAt = t;
        u.win.wasOpen = w.IsOpen();
        const float grow = std::clamp((t - u.win.openedAt) / 0.45f, 0.0f, 1.0f);
        // Out past full size and back (an ease with overshoot).
        const float burst = 1.0f + 2.70158f * std::pow(grow - 1.0f, 3.0f) + 1.70158f * std::pow(grow - 1.0f, 2.0f);
        // At grow 0 the formula gives 1 - 2.70158 + 1.70158 = 0, and at 1 it gives exactly 1.
        // Halfway it is already about 1.09, which is the overshoot.
        u.win.burst->localScale = {burst, burst, 1};
        if (w.coinIconBounces != u.win.bouncesSeen) {
            u.win.bouncesSeen = w.coinIconBounces;
            u.win.bounceAt = t;
        }
        // Falls in a straight line from 1 to 0 over a quarter of a second and stays there. Half
        // that time after a coin lands it is 0.5, so the counter is drawn at 1.09 times its size.
        const float bounce = u.win.bounceAt < 0 ? 0.0f : std::max(0.0f, 1.0f - (t - u.win.bounceAt) / 0.25f);
        u.win.counter->localScale = {1.0f + 0.18f * bounce, 1.0f + 0.18f * bounce, 1};
    }
    // Time out
    {
        const TimeOut& t = *timeOut;
        SetText(u.timeOut.coinText, t.coinText);
        SetText(u.timeOut.priceText, t.priceText);
        SetText(u.timeOut.description, t.description);
        SetText(u.timeOut.bonusText, t.bonusText);
        // Has to come after the skin loop, which has just written the level-state title to this
        // same picture.
        u.timeOut.title->sprite = t.title;
        u.timeOut.icon->sprite = t.icon;
    }
    // Retry
    {
        const RetryPopup& r = *retryPopup;
        SetText(u.retry.topDes, r.topDes);
        u.retry.button->sprite = r.retryButtonImg;
        Show(u.retry.retryText, r.retryTextShown);
        Show(u.retry.giveupText, r.giveupTextShown);
        Show(u.retry.botDes, r.botDesShown);
        // Hides the heart picture together with its number by switching the text's parent.
        Show(u.retry.heartText->node()->parent(), r.heartTextShown);
        SetText(u.retry.heartText, r.heartText);
    }
    // No lives
    {
        const NoHeartLeft& h = *noHeartLeft;
        Show(u.noHeart.noHeartTitle, h.noHeartLeftShown);
        Show(u.noHeart.noHeartButton, h.noHeartLeftShown);
        Show(u.noHeart.refillTitle, h.refillHeartShown);
        Show(u.noHeart.refillButton, h.refillHeartShown);
        SetText(u.noHeart.heartText, h.heartText);
        // The countdown belongs to LifeProcess, not to this popup, so it is current as soon as the
        // popup opens.
        SetText(u.noHeart.timeText, lifeProcess->time_NoHeartLeft_text);
        u.noHeart.refillGroup->interactable = h.refillInteractable;
        Show(u.noHeart.refillShadow, h.refillShadowShown);
        Show(u.noHeart.refillLoading, h.refillLoadingShown);
    }
    Show(u.mainMenuBar, mainMenu->botHomeShown);
    Show(u.moreGames, relatedApps && relatedApps->MoreGamesAvailable());
    if (auto* rt = u.mainMenuBar->GetBehaviour<ui::RectTransform>()) rt->anchoredPosition.y = mainMenu->botHomeY;
    u.bannerRect->anchoredPosition.y = mainMenu->bannerRectY;
    u.bannerRect->sizeDelta.y = mainMenu->bannerRectHeight;
    // Bounded by both lists, so having fewer level units than markers is harmless; the extra
    // markers keep their last look.
    for (size_t i = 0; i < u.markers.size() && i < levelZone->levelUnits.size(); ++i) {
        const LevelUnit& lu = levelZone->levelUnits[i];
        u.markerIcons[i]->sprite = lu.icon;
        // Must follow the sprite change, as the size comes from the sprite just set.
        u.markerIcons[i]->SetNativeSize();
        SetText(u.markerNumbers[i], lu.number);
        if (auto* rt = u.markers[i]->GetBehaviour<ui::RectTransform>()) rt->anchoredPosition = lu.anchoredPosition;
    }
    // The label shows the placeholder while nothing is typed; the field's own text stays empty,
    // and that is what the Play button passes on.
    SetText(u.levelInputText, u.levelInput->text.empty() ? u.levelInput->placeholder : u.levelInput->text);
    SetText(u.levelMessage, selectLevel->message);
    Show(u.selectLevelButton, GameLinks::TestSwitch());
    {
        const SettingPopup& sp = *settingPopup;
        // Only y is copied, so the card's horizontal place stays as built. The buttons pinned to
        // its edges move with the new size.
        u.settings.bg->anchoredPosition.y = sp.bgAnchoredY;
        u.settings.bg->sizeDelta = sp.bgSize;
        Show(u.settings.home, sp.homeButtonShown);
        Show(u.settings.rate, sp.rateButtonShown);
        // Both faces of each switch are driven by one flag and its opposite, so exactly one of
        // them shows.
        Show(u.settings.soundOn, sp.soundOnShown);
        Show(u.settings.soundOff, !sp.soundOnShown);
        Show(u.settings.vibrateOn, sp.vibrateOnShown);
        Show(u.settings.vibrateOff, !sp.vibrateOnShown);
        Show(u.settings.notificationsOn, sp.notificationsOnShown);
        Show(u.settings.notificationsOff, !sp.notificationsOnShown);
        Show(u.settings.colourMarksOn, sp.colourMarksOnShown);
        Show(u.settings.colourMarksOff, !sp.colourMarksOnShown);
        const Rate& r = *rate;
        u.rate.okImg->color = r.okColor;
        u.rate.okText->color = r.okColor;
        u.rate.ok->interactable = r.okInteractable;
        for (size_t i = 0; i < 5; ++i) u.rate.stars[i]->color = r.stars[i];
    }
    Show(u.addLives, mainMenu->addLivesButtonShown);
    notificationPermission->Refresh();
}

// Home is asked first, so it wins if both screens are shown at once. An empty string means neither
// is visible.
std::string ProgressionScene::ScreenName() const {
    if (homeManager && homeManager->IsShown()) return "Home";
    if (ui_ && ui_->gameplay && ui_->gameplay->activeInHierarchy()) return "Level";
    return "";
}

// Lists the visible texts of each open popup, by popup type and then by the text node's name. Two
// visible labels with the same name in one popup share a key, so the later one replaces the
// earlier; texts that must be told apart need distinct node names.
std::map<std::string, std::map<std::string, std::string>> ProgressionScene::PopupTexts() const {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (PopupType t : PopupManager::OpenPopups()) {
        // The entry is made before the popup is looked up, so an open popup whose node can't be
        // found still appears, with no labels.
        auto& labels = out[std::string(PopupTypeName(t))];
        // The level picker is open by name only: it has no place in the registry.
        const BasePopup* popup = nullptr;
        if (t == PopupType::SelectLevel) popup = selectLevel;
        if (t == PopupType::NotificationPermission) popup = notificationPermission;
        if (!popup) {
            // Looked up with find, because indexing the registry would add an empty entry for a
            // type it doesn't hold.
            auto it = PopupManager::popupDicts.find(t);
            if (it != PopupManager::popupDicts.end()) popup = it->second;
        }
        if (!popup || !popup->node()) continue;
        // Walks every text below the popup's root and keeps those that are enabled, shown through
        // all their parents and not empty, so the hidden face of a two-way popup is left out.
        for (ui::Text* text : popup->node()->GetBehavioursInChildren<ui::Text>())
            if (text->enabled() && text->node()->activeInHierarchy() && !text->PlainText().empty())
                labels[text->node()->name] = text->PlainText();
    }
    return out;
}

}  // namespace plexo
