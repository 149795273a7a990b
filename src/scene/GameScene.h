#pragma once
// The gameplay half of the "Game" scene, built from code on engine nodes:
// camera, board, pins, rope manager and its solver, padlock, key, columns,
// scissors and tutorial hand, with every reference the scene sets. The frame
// order is the engine's (Engine::Tick): the held pin and the ropes in
// FixedUpdate, the solver on the physics-step hook, input in Update.
#include <memory>

#include "game/ColumnPool.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/KeyPadlock.h"
#include "game/NodeManager.h"
#include "game/PinManager.h"
#include "game/ScissorsCut.h"
#include "game/SolverBindings.h"
#include "game/VoraManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Node.h"
#include "platform/rope/Solver.h"

namespace plexo {

class HomeManager;
class TopUI;

struct GameSceneDef {
    // The screens' parts the gameplay calls (from the screens' half of the scene).
    TopUI* topUI = nullptr;
    HomeManager* homeManager = nullptr;
};

class GameScene {
public:
    static constexpr float kCameraHeight = 10.0f;  // above the board; the pin ray and drag depth are 10
    static constexpr float kBoardPlaneY = -0.12f;

    explicit GameScene(const GameSceneDef& def = {});
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    static GameScene* Current() { return current_; }

    engine::Node* root = nullptr;  // "Game"
    engine::Camera* mainCam = nullptr;
    GameManager* gameManager = nullptr;
    GameplayController* gameController = nullptr;
    engine::Node* settingButton = nullptr;
    engine::Node* replayButton = nullptr;
    engine::Node* botUI = nullptr;
    engine::Node* botText = nullptr;
    NodeManager* nodeManager = nullptr;
    PinManager* pinManager = nullptr;
    VoraManager* voraManager = nullptr;
    std::unique_ptr<rope::Solver> solver;
    SolverBindings bindings;
    PadLock* padLock = nullptr;
    KeyPadlock* key = nullptr;
    ColumnPool* columnPool = nullptr;
    ScissorsCut* scissorsCut = nullptr;
    engine::Node* handTut = nullptr;

private:
    // The engine owns the nodes; the world may be torn down before the scene.
    engine::ObjectRef<engine::Node> rootRef_;
    engine::ObjectRef<VoraManager> voraRef_;
    engine::ObjectRef<PinManager> pinsRef_;
    engine::ObjectRef<ColumnPool> columnsRef_;
    int stepHook_ = -1;
    static inline GameScene* current_ = nullptr;
};

}  // namespace plexo
