#pragma once
// The screens' half of the "Game" scene: the level bar, the booster bar and
// its controller, the home screen, the popups built so far and their
// registration, and the UI that shows them, all engine nodes under one canvas.
// The gameplay half (GameScene) points the game manager at topUI and
// homeManager, and the gameplay view's setting / replay / booster-bar
// references at the nodes below.
//
// The behaviours that run routines (TopUI, ItemManager, ItemUnlockEffect) sit
// on "Screens", a node that stays active; what they show is copied into the UI
// by Sync(), every frame after routines and tweens (a LateUpdate), and by
// anything that reads the screen between frames (plexo-sim).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "progression/HomeManager.h"
#include "progression/ItemBase.h"
#include "progression/ItemManager.h"
#include "progression/ItemUnlockEffect.h"
#include "progression/PurchaseItemPopup.h"
#include "progression/SceneChange.h"
#include "progression/SoundManager.h"
#include "progression/TimeOut.h"
#include "progression/TopUI.h"
#include "progression/UnlockItemPopup.h"
#include "progression/GiveupPopup.h"
#include "progression/LifeProcess.h"
#include "progression/MainMenu.h"
#include "progression/NoHeartLeft.h"
#include "progression/RetryPopup.h"
#include "progression/WinPopup.h"
#include "progression/Rate.h"
#include "progression/LevelZone.h"
#include "progression/SelectLevel.h"
#include "progression/SettingPopup.h"

namespace plexo::engine {
class Node;
}

namespace plexo {

class NotificationPermissionPopup;
class VeyRelatedApps;
class GameManager;
class ScissorsCut;

struct ProgressionSceneDef {
    engine::Node* canvas = nullptr;        // a node with a ui::Canvas; one is made when null
    std::function<bool()> gameplayShown;   // the gameplay view is up: the bars show with it (unset: shown)
    std::function<bool()> barButtonsShown; // the level bar's setting and replay buttons (hidden on level 1)
    std::function<bool()> boosterBarShown; // the booster bar (hidden on level 1)
    ScissorsCut* scissorsCut = nullptr;
    std::vector<SoundUnit> soundUnits;  // empty: one clip per type, named after it ("PickPin", ...)
};

class ProgressionScene {
public:
    explicit ProgressionScene(ProgressionSceneDef def = {});
    ~ProgressionScene();
    ProgressionScene(const ProgressionScene&) = delete;
    ProgressionScene& operator=(const ProgressionScene&) = delete;

    // Once, before the game manager starts: popups registered, item data
    // loaded, booster buttons read from the record, home screen and sound ready.
    void Start();
    // Copies what the behaviours show into the UI.
    void Sync();

    // Every process-wide value of the screens back to a fresh start.
    static void ResetStatics();
    // The live screens (the last one made), or nullptr.
    static ProgressionScene* Current() { return current_; }

    TopUI* topUI = nullptr;
    HomeManager* homeManager = nullptr;
    ItemManager* itemManager = nullptr;
    ItemUnlockEffect* itemUnlockEffect = nullptr;
    std::array<ItemBase*, 4> boosters{};  // slot order: Scissors, Freeze, Shuffle, Moves
    TimeOut* timeOut = nullptr;
    SceneChange* sceneChange = nullptr;
    PurchaseItemPopup* purchaseItemPopup = nullptr;
    UnlockItemPopup* unlockItemPopup = nullptr;
    WinPopup* winPopup = nullptr;
    RetryPopup* retryPopup = nullptr;
    GiveupPopup* giveupPopup = nullptr;
    NoHeartLeft* noHeartLeft = nullptr;
    MainMenu* mainMenu = nullptr;
    LifeProcess* lifeProcess = nullptr;
    SettingPopup* settingPopup = nullptr;
    Rate* rate = nullptr;
    LevelZone* levelZone = nullptr;
    SelectLevel* selectLevel = nullptr;
    NotificationPermissionPopup* notificationPermission = nullptr;
    VeyRelatedApps* relatedApps = nullptr;  // the More games panel

    // "Home", "Level" or "" (neither shown), for scripts.
    std::string ScreenName() const;
    // The shown labels of each open popup, by popup type name.
    std::map<std::string, std::map<std::string, std::string>> PopupTexts() const;

    engine::Node* canvasNode() const;
    // For the gameplay view's scene references.
    engine::Node* settingButton() const;
    engine::Node* replayButton() const;
    engine::Node* boosterBar() const;

    struct Ui;  // the nodes and widgets of the built UI
    Ui* ui() const { return ui_.get(); }

private:
    void Build();
    // Booster bar and board camera out of the banner's way (see GameplayLayout).
    void FitGameplayToBanner(const GameManager* gm);
    float boardFov_ = 0.0f;   // the board's own field of view, as the level load set it
    float fittedFov_ = 0.0f;  // what the fit last gave the camera

    ProgressionSceneDef def_;
    std::unique_ptr<Ui> ui_;
    std::vector<engine::ObjectRef<engine::Node>> roots_;  // made here, destroyed with the scene
    static inline ProgressionScene* current_ = nullptr;
};

}  // namespace plexo
