#include "scene/ProgressionSceneBuilder.h"

#include <string>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "platform/engine/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/PopupManager.h"
#include "progression/ProgressionStatics.h"

namespace plexo {

using engine::Node;
using engine::Vec2;

struct ProgressionScene::Ui {
    Node* canvas = nullptr;
    Node* home = nullptr;
    ui::Text* coinText = nullptr;
    Node* heartZone = nullptr;
    ui::Text* livesText = nullptr;

    Node* screens = nullptr;  // the behaviours that must stay active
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
};

namespace {

constexpr ui::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr ui::Color kPanel{0.98f, 0.96f, 0.92f, 1.0f};
constexpr ui::Color kDark{0.18f, 0.2f, 0.28f, 1.0f};

Node* Rect(const char* name, Node* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    Node* n = Node::Create(name, parent);
    auto* rt = n->AddBehaviour<ui::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return n;
}
Node* Centered(const char* name, Node* parent, Vec2 pos, Vec2 size) {
    return Rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}
Node* FullScreen(const char* name, Node* parent) {
    Node* n = Rect(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    return n;
}
ui::Image* AddImage(Node* n, std::string sprite, ui::Color color, bool raycast = true) {
    auto* img = n->AddBehaviour<ui::Image>();
    img->sprite = std::move(sprite);
    img->color = color;
    img->raycastTarget = raycast;
    return img;
}
ui::Text* AddText(Node* parent, const char* name, Vec2 pos, Vec2 size, std::string text, float fontSize,
                  ui::Color color = kDark) {
    Node* n = Centered(name, parent, pos, size);
    auto* t = n->AddBehaviour<ui::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = color;
    return t;
}
template <class F>
ui::Button* AddButton(Node* n, const char* sceneName, std::string argument, F&& onClick) {
    auto* b = n->AddBehaviour<ui::Button>();
    b->sceneName = sceneName;
    b->argument = std::move(argument);
    b->onClick.Subscribe(std::forward<F>(onClick));
    return b;
}
Node* ButtonBox(const char* name, Node* parent, Vec2 pos, Vec2 size, const char* sprite, const char* label,
                const char* sceneName, std::function<void()> onClick, std::string argument = {}) {
    Node* n = Centered(name, parent, pos, size);
    AddImage(n, sprite, {1, 1, 1, 1});
    if (label && *label) AddText(n, "Label", {0, 0}, size, label, 44.0f, {1, 1, 1, 1});
    AddButton(n, sceneName, std::move(argument), std::move(onClick));
    return n;
}
void Show(Node* n, bool shown) {
    if (n && n->activeSelf() != shown) n->SetActive(shown);
}
void SetText(ui::Text* t, const std::string& text) {
    if (t) t->text = text;
}
void Reparent(Node* n, Node* parent) {
    if (n && parent && n->parent() != parent) n->SetParent(parent, false);
}

// "Level N" where the booster unlocks on the difficulty in use, else "Locked".
std::string UnlockLevelText(ItemType type) {
    const int32_t difficulty = GameLinks::Config().difficult_level;
    for (const UnlockData& u : ItemManager::itemData.unlockDatas) {
        if (u.difficulty != difficulty) continue;
        for (const ItemUnlockData& d : u.itemUnlockDatas)
            if (d.type == type) return "Level " + std::to_string(d.levelUnlock);
    }
    return "Locked";
}

}  // namespace

// Copies the screens into the UI once per frame, after routines and tweens.
class ProgressionUiSync : public engine::Behaviour {
public:
    ProgressionScene* scene = nullptr;
    void LateUpdate() override {
        if (scene) scene->Sync();
    }
};

ProgressionScene::ProgressionScene(ProgressionSceneDef def) : def_(std::move(def)) {
    current_ = this;
    Build();
}

ProgressionScene::~ProgressionScene() {
    if (current_ == this) current_ = nullptr;
    for (auto& r : roots_)
        if (Node* n = r.Get()) engine::Destroy(n);
}

Node* ProgressionScene::canvasNode() const { return ui_ ? ui_->canvas : nullptr; }
Node* ProgressionScene::settingButton() const { return ui_ ? ui_->setting : nullptr; }
Node* ProgressionScene::replayButton() const { return ui_ ? ui_->replay : nullptr; }
Node* ProgressionScene::boosterBar() const { return ui_ ? ui_->boosterBar : nullptr; }

void ProgressionScene::Start() {
    PopupManager::Start({{timeOut, PopupType::TimeOut},
                         {purchaseItemPopup, PopupType::PurchaseItem},
                         {unlockItemPopup, PopupType::UnlockItem},
                         {sceneChange, PopupType::ChangeScene}});
    std::vector<SoundUnit> units = def_.soundUnits;
    if (units.empty()) {
        // Clips named after their type; the audio device makes them.
        for (SoundType t : {SoundType::PickPin, SoundType::CollectVora, SoundType::ScissorsCut, SoundType::FreezeTime})
            units.push_back({std::string(SoundTypeName(t)), t});
    }
    SoundManager::Start(units);
    // The item data must be in before the buttons read the record.
    itemManager->Start();
    for (ItemBase* b : boosters) b->Start();
    homeManager->Start();
    Sync();
}

void ProgressionScene::ResetStatics() { ResetProgressionStatics(); }

void ProgressionScene::Build() {
    ui_ = std::make_unique<Ui>();
    Ui& u = *ui_;
    Node* canvasNode = def_.canvas;
    if (!canvasNode) {
        canvasNode = Node::Create("Canvas");
        canvasNode->AddBehaviour<ui::Canvas>();
        canvasNode->AddBehaviour<ui::EventSystem>();
        roots_.emplace_back(canvasNode);
    }
    u.canvas = canvasNode;
    const Vec2 top{0.5f, 1.0f};

    // The behaviours with routines, on a node that is never hidden.
    u.screens = Node::Create("Screens", canvasNode);
    topUI = Node::Create("TopUI", u.screens)->AddBehaviour<TopUI>();
    itemManager = Node::Create("ItemManager", u.screens)->AddBehaviour<ItemManager>();
    itemUnlockEffect = Node::Create("ItemUnlockEffect", u.screens)->AddBehaviour<ItemUnlockEffect>();
    u.screens->AddBehaviour<ProgressionUiSync>()->scene = this;
    itemManager->topUI = topUI;
    itemManager->scissorsCut = def_.scissorsCut;
    itemManager->itemUnlockEffect = itemUnlockEffect;
    // The scene's bar: Scissors, Freeze and Shuffle; Moves only where the
    // layout asks for it.
    itemManager->freezeItemShown = true;
    itemManager->movesItemShown = false;

    // Home screen: coins, hearts, Play and Settings.
    u.home = FullScreen("Home", canvasNode);
    homeManager = u.home->AddBehaviour<HomeManager>();
    AddImage(u.home, "home_bg", {0.55f, 0.78f, 0.95f, 1.0f});
    Node* coins = Rect("Coins", u.home, top, top, {0.5f, 1.0f}, {-250, -60}, {320, 110});
    AddImage(coins, "coin_frame", kPanel, false);
    u.coinText = AddText(coins, "HomeManager.coinText", {20, 0}, {260, 100}, "0", 52.0f);
    u.heartZone = Rect("HeartZone", u.home, top, top, {0.5f, 1.0f}, {250, -60}, {320, 110});
    AddImage(u.heartZone, "heart_frame", kPanel, false);
    u.livesText = AddText(u.heartZone, "LifeProcess.livesText", {-80, 0}, {100, 100}, "5", 52.0f);
    ButtonBox("PlayButton", u.home, {0, -500}, {520, 180}, "button_play", "Play", "HomeManager.PlayButton",
              [this] { homeManager->PlayButton(); });
    ButtonBox("SettingButton", u.home, {440, 860}, {130, 130}, "button_setting", "", "HomeManager.Setting",
              [this] { homeManager->Setting(); });

    // Gameplay: the level bar on top, the boosters at the bottom.
    u.gameplay = FullScreen("Gameplay", canvasNode);
    u.levelBar = Rect("LevelBar", u.gameplay, {0, 1}, {1, 1}, {0.5f, 1.0f}, {0, 0}, {0, 240});
    u.levelText = AddText(u.levelBar, "TopUI.levelText", {0, 20}, {400, 90}, "Level 1", 60.0f);
    u.timeBoard = Centered("TimeBoard", u.levelBar, {0, -70}, {260, 80});
    AddImage(u.timeBoard, "time_board", kPanel, false);
    u.timeText = AddText(u.timeBoard, "TopUI.timeText", {0, 0}, {240, 80}, "00:00", 50.0f);
    u.movesBoard = Centered("MovesBoard", u.levelBar, {0, -70}, {300, 80});
    AddImage(u.movesBoard, "moves_board", kPanel, false);
    u.moveText = AddText(u.movesBoard, "TopUI.moveText", {0, 0}, {280, 80}, "Moves 0", 50.0f);
    u.setting = ButtonBox("SettingButton", u.levelBar, {-440, 0}, {130, 130}, "button_setting", "", "TopUI.Setting",
                          [this] { topUI->Setting(); });
    u.replay = ButtonBox("ReplayButton", u.levelBar, {440, 0}, {130, 130}, "button_replay", "", "TopUI.Replay",
                         [this] { topUI->Replay(); });

    u.boosterBar = Rect("BotUI", u.gameplay, {0, 0}, {1, 0}, {0.5f, 0.0f}, {0, 40}, {0, 240});
    const ItemType kinds[4] = {ItemType::Scissors, ItemType::Freeze, ItemType::Shuffle, ItemType::Moves};
    for (size_t i = 0; i < 4; ++i) {
        const std::string kind(ItemTypeName(kinds[i]));
        Ui::Booster& b = u.boosters[i];
        b.node = Centered(("ItemBase." + kind).c_str(), u.boosterBar, {0, 0}, {190, 190});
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
        ItemBase* item = b.item;
        AddButton(b.node, "ItemBase.OnClick", kind, [item] { item->OnClick(); });
    }
    itemManager->buttons = boosters;
    u.freezeEffect = FullScreen("FreezeEffect", u.gameplay);
    u.freezeEffectImage = AddImage(u.freezeEffect, "freeze_frame", {0.6f, 0.85f, 1.0f, 0.0f}, false);
    u.timeBar = Rect("TimeBar", u.gameplay, top, top, {0.5f, 1.0f}, {0, -250}, {600, 30});
    AddImage(u.timeBar, "time_bar_frame", kPanel, false);
    Node* fill = FullScreen("Fill", u.timeBar);
    u.timeBarFill = AddImage(fill, "time_bar_fill", {0.3f, 0.7f, 1.0f, 1.0f}, false);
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
        u.overlays[i]->SetActive(false);
    }
    AddText(u.overlays[0], "Hint", {0, 300}, {900, 100}, "Swipe across a rope to cut it", 50.0f, {1, 1, 1, 1});
    ButtonBox("UseButton", u.overlays[1], {0, 200}, {360, 140}, "button_green", "Use", "ItemManager.FreezeButton",
              [this] { itemManager->FreezeButton(); });
    ButtonBox("UseButton", u.overlays[2], {0, 200}, {360, 140}, "button_green", "Use", "ItemManager.ShuffleButton",
              [this] { itemManager->ShuffleButton(); });
    ButtonBox("UseButton", u.overlays[3], {0, 200}, {360, 140}, "button_green", "Use", "ItemManager.MovesButton",
              [this] { itemManager->MovesButton(); });
    u.tutorial = FullScreen("Tutorial", canvasNode);
    AddImage(u.tutorial, "", kDim);
    AddText(u.tutorial, "Hint", {0, 300}, {900, 100}, "Tap the new booster!", 50.0f, {1, 1, 1, 1});
    u.hand = Centered("HandTut", u.tutorial, {0, 0}, {120, 120});
    AddImage(u.hand, "hand", {1, 1, 1, 1}, false);
    u.tutorial->SetActive(false);

    // Popups, each over a dim screen that blocks what lies under it.
    auto popup = [&](const char* name, const char* title) {
        Node* n = FullScreen(name, canvasNode);
        AddImage(n, "", kDim);
        Node* panel = Centered("Panel", n, {0, 0}, {860, 900});
        AddImage(panel, "popup_bg", kPanel);
        AddText(panel, "Title", {0, 360}, {700, 100}, title, 64.0f);
        n->SetActive(false);
        return panel;
    };
    Node* timeOutPanel = popup("TimeOut", "Time Out");
    timeOut = timeOutPanel->parent()->AddBehaviour<TimeOut>();
    Node* purchasePanel = popup("PurchaseItemPopup", "Booster");
    purchaseItemPopup = purchasePanel->parent()->AddBehaviour<PurchaseItemPopup>();
    u.purchaseTitle = AddText(purchasePanel, "PurchaseItemPopup.titleTextImg", {0, 250}, {700, 80}, "", 48.0f);
    u.purchaseDescription = AddText(purchasePanel, "PurchaseItemPopup.description", {0, 80}, {760, 160}, "", 42.0f);
    u.purchaseCoins = AddText(purchasePanel, "PurchaseItemPopup.totalCoinText", {0, -60}, {500, 70}, "", 42.0f);
    ButtonBox("BuyButton", purchasePanel, {0, -250}, {420, 150}, "button_green", "", "PurchaseItemPopup.BuyItem",
              [this] { purchaseItemPopup->BuyItem(); });
    u.purchasePrice = AddText(purchasePanel->Find("BuyButton"), "PurchaseItemPopup.coinText", {0, 0}, {400, 140}, "",
                              52.0f, {1, 1, 1, 1});
    ButtonBox("CloseButton", purchasePanel, {380, 400}, {100, 100}, "button_close", "X", "PurchaseItemPopup.ClosePopup",
              [this] { purchaseItemPopup->ClosePopup(); });
    Node* unlockPanel = popup("UnlockItemPopup", "New booster!");
    unlockItemPopup = unlockPanel->parent()->AddBehaviour<UnlockItemPopup>();
    u.unlockName = AddText(unlockPanel, "UnlockItemPopup.itemNameText", {0, 250}, {700, 80}, "", 56.0f);
    u.unlockDescription = AddText(unlockPanel, "UnlockItemPopup.description", {0, 60}, {760, 160}, "", 42.0f);
    ButtonBox("ClaimButton", unlockPanel, {0, -250}, {420, 150}, "button_green", "Claim", "UnlockItemPopup.Claim",
              [this] { unlockItemPopup->Claim(); });
    ButtonBox("CloseButton", unlockPanel, {380, 400}, {100, 100}, "button_close", "X", "UnlockItemPopup.ClosePopup",
              [this] { unlockItemPopup->ClosePopup(); });

    // The scene change covers everything, input included.
    Node* cover = FullScreen("SceneChange", canvasNode);
    AddImage(cover, "scene_change", {0.98f, 0.85f, 0.45f, 1.0f});
    u.coverGroup = cover->AddBehaviour<ui::CanvasGroup>();
    sceneChange = cover->AddBehaviour<SceneChange>();
    cover->SetActive(false);
}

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
    const GameplayController* view = gm ? gm->gameController : nullptr;
    auto mirror = [](Node* mine, const Node* theirs) {
        if (theirs && theirs != mine) Show(mine, theirs->activeSelf());
    };
    if (def_.gameplayShown)
        Show(u.gameplay, def_.gameplayShown());
    else if (view && view->node())
        Show(u.gameplay, view->node()->activeInHierarchy());
    const TopUI& bar = *topUI;
    SetText(u.levelText, bar.levelText);
    Show(u.timeBoard, bar.timeBoardShown);
    SetText(u.timeText, bar.timeText);
    u.timeText->node()->localScale = {bar.timeTextScale, bar.timeTextScale, 1.0f};
    Show(u.movesBoard, bar.movesBoardShown);
    SetText(u.moveText, bar.moveText);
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

    const ItemManager& m = *itemManager;
    const std::array<bool, 4> kindShown{true, m.freezeItemShown, true, m.movesItemShown};
    for (size_t i = 0; i < 4; ++i) {
        Ui::Booster& b = u.boosters[i];
        const ItemBase& item = *b.item;
        Show(b.node, kindShown[i]);
        b.group->interactable = item.interactable;
        b.group->blocksRaycasts = item.interactable;
        b.bg->sprite = item.bgSprite;
        b.icon->sprite = item.iconSprite;
        Show(b.lock, item.lockObjectShown);
        Show(b.badge, item.numbObjectShown);
        SetText(b.numb, item.numbText);
        Show(b.levelUnlock, item.levelUnlockShown);
        if (item.levelUnlockShown) SetText(b.levelUnlockText, UnlockLevelText(item.itemType));
        const ui::Rect r = ui::RectTransform::WorldRectOf(b.node);
        itemUnlockEffect->targetPoints[i] = {r.center().x, r.center().y, 0.0f};
        switch (m.buttonHolder[ItemManager::Slot(item.itemType)]) {
            case ItemManager::Holder::Bar: Reparent(b.node, u.boosterBar); break;
            case ItemManager::Holder::Overlay: Reparent(b.node, u.overlays[i]); break;
            case ItemManager::Holder::Tutorial: Reparent(b.node, u.tutorial); break;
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
                const ui::Rect r = ui::RectTransform::WorldRectOf(u.boosters[i].node);
                auto* hand = u.hand->GetBehaviour<ui::RectTransform>();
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
    SetText(u.unlockName, unlockItemPopup->itemNameText);
    SetText(u.unlockDescription, unlockItemPopup->description);
    u.coverGroup->alpha = sceneChange->alpha;
}

}  // namespace plexo
