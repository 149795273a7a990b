#pragma once
// The screens' half of the "Game" scene: the level bar, the booster bar and
// controller, the home screen, the popups built so far and their registration,
// and the UI that shows them. The gameplay half (GameScene) points the game
// manager at topUI and homeManager and the gameplay view's parts at the bars.
//
// The UI lives in engine nodes under a canvas; Sync() copies what the
// behaviours show into it (texts, shown flags, fills, which overlay holds a
// booster button) and runs once per frame after the routines and tweens, and
// before anything reads the screen.
#include <array>
#include <memory>
#include <vector>

#include "game/GameObject.h"
#include "progression/HomeManager.h"
#include "progression/ItemBase.h"
#include "progression/ItemManager.h"
#include "progression/PurchaseItemPopup.h"
#include "progression/SceneChange.h"
#include "progression/SoundManager.h"
#include "progression/TimeOut.h"
#include "progression/TopUI.h"
#include "progression/UnlockItemPopup.h"

namespace plexo::engine {
class Node;
}
namespace plexo::ui {
class Button;
class Image;
class Text;
}  // namespace plexo::ui

namespace plexo {

class GameplayController;
class ScissorsCut;

struct ProgressionSceneDef {
    GameplayController* gameplayView = nullptr;  // the bars live and hide with it (its botUI holds the boosters)
    GameObject* root = nullptr;                  // the scene root: home screen and popups
    ScissorsCut* scissorsCut = nullptr;
    std::vector<SoundUnit> soundUnits;
};

class ProgressionScene {
public:
    explicit ProgressionScene(const ProgressionSceneDef& def);
    ~ProgressionScene();
    ProgressionScene(const ProgressionScene&) = delete;
    ProgressionScene& operator=(const ProgressionScene&) = delete;

    // Once, before the game manager starts: popups registered, item data
    // loaded, booster buttons read from the record, home screen and sound ready.
    void Start();

    // Builds the UI under `canvasNode` (a node with a ui::Canvas). Optional:
    // the rules run without it.
    void BuildUi(engine::Node* canvasNode);
    // Copies what the behaviours show into the UI.
    void Sync();

    // Every process-wide value of the screens back to a fresh start.
    static void ResetStatics();
    // The live screens (the last one made), or nullptr.
    static ProgressionScene* Current() { return current_; }

    TopUI topUI;
    HomeManager homeManager;
    ItemManager itemManager;
    SiccorsItem scissorsItem;
    FreezeItem freezeItem;
    ShuffleItem shuffleItem;
    MovesItem movesItem;
    std::array<ItemBase*, 4> boosters{&scissorsItem, &freezeItem, &shuffleItem, &movesItem};
    TimeOut timeOut;
    SceneChange sceneChange;
    PurchaseItemPopup purchaseItemPopup;
    UnlockItemPopup unlockItemPopup;

    struct Ui;  // the nodes and widgets of the built UI
    Ui* ui() const { return ui_.get(); }

private:
    ProgressionSceneDef def_;
    std::unique_ptr<Ui> ui_;
    static inline ProgressionScene* current_ = nullptr;
};

}  // namespace plexo
