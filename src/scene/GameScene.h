#pragma once
// The gameplay half of the "Game" scene: camera, board, pins, rope manager and
// its solver, padlock, key, columns, scissors and tutorial hand, wired as the
// scene sets them, plus the frame order the game relies on:
//   physics steps due (fixed 0.02 s; each: drag, rope steps, solver, contacts)
//   -> per-frame updates (input) -> routines -> tweens.
#include <memory>

#include "game/ColumnPool.h"
#include "game/GameCamera.h"
#include "game/GameManager.h"
#include "game/GameObject.h"
#include "game/GameplayController.h"
#include "game/KeyPadlock.h"
#include "game/NodeManager.h"
#include "game/PinManager.h"
#include "game/ScissorsCut.h"
#include "game/SolverBindings.h"
#include "game/VoraManager.h"
#include "platform/rope/Solver.h"

namespace plexo {

class HomeManager;
class TopUI;

struct GameSceneDef {
    float screenWidth = 1080.0f;  // pixels
    float screenHeight = 1920.0f;
    float fixedDeltaTime = 0.02f;  // seconds of game time per physics step
};

class GameScene {
public:
    static constexpr float kBoardPlaneY = -0.12f;

    explicit GameScene(const GameSceneDef& def = {});
    ~GameScene();
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    // The game manager's start (after every object of the scene is active).
    void Start();
    // One frame of dt seconds of game time.
    void Frame(float dt);
    void PhysicsStep(float dt);
    void Update(float dt);

    // Every process-wide value of the gameplay back to a fresh start.
    static void ResetStatics();
    static GameScene* Current() { return current_; }

    GameSceneDef def;
    GameObject root;
    GameCamera mainCam;
    GameManager gameManager;
    GameplayController gameController;
    GameObject settingButton, replayButton, botUI, botText;
    NodeManager nodeManager;
    PinManager pinManager;
    VoraManager voraManager;
    rope::Solver solver;
    SolverBindings bindings;
    PadLock padLock;
    KeyPadlock key;
    ColumnPool columnPool;
    ScissorsCut scissorsCut;
    GameObject handTut;
    // Parts of the screens the gameplay calls; made here until the screens'
    // own scene parts provide them.
    std::unique_ptr<TopUI> ownTopUI;
    std::unique_ptr<HomeManager> ownHomeManager;

    double time = 0;        // game seconds since the scene started
    long long frame = 0;
    long long physicsSteps = 0;

private:
    double fixedAccumulator_ = 0;
    static inline GameScene* current_ = nullptr;
};

}  // namespace plexo
