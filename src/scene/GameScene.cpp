#include "scene/GameScene.h"

#include "game/GameHooks.h"
#include "game/GameInput.h"
#include "game/GameRandom.h"
#include "game/GlobalValues.h"
#include "game/LevelAssets.h"
#include "game/LevelManager.h"
#include "game/Routine.h"
#include "game/Tween.h"
#include "progression/HomeManager.h"
#include "progression/TopUI.h"

namespace plexo {

namespace {
rope::SolverDef SceneSolverDef() {
    rope::SolverDef d = rope::DefaultSolverDef();
    return d;
}
}  // namespace

GameScene::GameScene(const GameSceneDef& d) : def(d), solver(SceneSolverDef()), bindings(&solver) {
    current_ = this;
    root.name = "Game";
    mainCam.parent = &root;
    mainCam.pixelWidth = def.screenWidth;
    mainCam.pixelHeight = def.screenHeight;

    gameManager.parent = &root;
    gameController.parent = &root;
    for (GameObject* o : {&settingButton, &replayButton, &botUI, &botText}) o->parent = &gameController;
    settingButton.name = "TopUI.Setting";
    replayButton.name = "TopUI.Replay";
    botUI.name = "BotUI";
    botText.name = "BotText";
    gameController.setting = &settingButton;
    gameController.replay = &replayButton;
    gameController.botUI = &botUI;
    gameController.botText = &botText;

    // The board, the pins' parent and the solver turn together in a shuffle.
    nodeManager.name = "Board";
    nodeManager.parent = &gameController;
    nodeManager.setupCamera = [this](std::int32_t mapId) { voraManager.SetupCamera(mapId); };
    pinManager.parent = &gameController;
    pinManager.bindings = &bindings;
    voraManager.parent = &gameController;
    voraManager.solverObject.parent = &gameController;
    voraManager.mainCam = &mainCam;
    voraManager.handTut = &handTut;
    voraManager.padLock = &padLock;
    voraManager.key = &key;
    voraManager.solver = &solver;
    voraManager.bindings = &bindings;
    voraManager.ropeTemplate = rope::DefaultRopeBlueprint();

    // Padlock and columns stand on the board and turn over with it; the key
    // follows its rope's middle particle in unturned space.
    padLock.parent = &nodeManager;
    padLock.SetActive(false);
    key.parent = &gameController;
    key.SetActive(false);
    columnPool.parent = &nodeManager;
    columnPool.bindings = &bindings;
    scissorsCut.parent = &gameController;
    handTut.name = "HandTut";
    handTut.parent = &gameController;
    handTut.SetActive(false);

    rope::ColliderDef lockBox;
    lockBox.type = rope::ShapeType::Box;
    lockBox.halfExtents = PadLock::kColliderSize;
    lockBox.filter = GlobalValues::padLockFilter;
    padLock.solverCollider = bindings.AddCollider(&padLock, lockBox);
    rope::ColliderDef plane;
    plane.type = rope::ShapeType::Plane;
    plane.friction = 0.6f;
    bindings.AddCollider(&pinManager.planeTr, plane);

    ownTopUI = std::make_unique<TopUI>();
    ownTopUI->parent = &gameController;
    ownHomeManager = std::make_unique<HomeManager>();
    ownHomeManager->parent = &root;

    gameManager.voraManager = &voraManager;
    gameManager.nodeManager = &nodeManager;
    gameManager.homeManager = ownHomeManager.get();
    gameManager.pinManager = &pinManager;
    gameManager.topUI = ownTopUI.get();
    gameManager.gameController = &gameController;
    gameManager.columnPool = &columnPool;
    gameManager.Awake();
}

GameScene::~GameScene() {
    Routines::Reset();
    Tweens::Reset();
    pinManager.DestroyPins();
    voraManager.DetachSolver();
    bindings.Clear();
    if (current_ == this) current_ = nullptr;
    GameManager::ResetSingleton();
}

void GameScene::Start() { gameManager.Start(); }

void GameScene::PhysicsStep(float dt) {
    GameHooks::fixedDeltaTime = dt;
    voraManager.PhysicsStep(dt);
    ++physicsSteps;
}

void GameScene::Update(float dt) {
    GameHooks::deltaTime = dt;
    voraManager.Update(dt);
}

void GameScene::Frame(float dt) {
    GameHooks::deltaTime = dt;
    fixedAccumulator_ += dt;
    const double step = def.fixedDeltaTime;
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        PhysicsStep(def.fixedDeltaTime);
    }
    Update(dt);
    Routines::Tick(dt);
    Tweens::Tick(dt);
    GameInput::EndFrame();
    time += dt;
    ++frame;
}

void GameScene::ResetStatics() {
    Routines::Reset();
    Tweens::Reset();
    GameManager::ResetStatics();
    LevelManager::Reset();
    LevelAssets::Reset();
    GlobalValues::Reset();
    GameInput::Reset();
    GameHooks::Reset();
    GameRandom::Reset();
    VoraManager::isStart = false;
    TopUI::Reset();
}

}  // namespace plexo
