/*
 * Builds the gameplay node tree in code and wires its managers to each other, the camera and the
 * rope solver. The solver and its bindings belong to this object, but the engine owns the nodes
 * and behaviours, so the managers only borrow those pointers and the destructor takes them back.
 * While the scene lives, a physics step hook drives the solver through VoraManager.
 */
#include "scene/GameScene.h"

#include "game/GlobalValues.h"
#include "game/Pin.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"

namespace plexo {

using ENode = engine::Node;

// The class declares solver before bindings, so the solver exists when its pointer is passed here
// and is destroyed after them. Keep that order.
GameScene::GameScene(const GameSceneDef& def)
    : solver(std::make_unique<rope::Solver>(rope::DefaultSolverDef())), bindings(solver.get()) {
    current_ = this;
    root = ENode::Create("Game");

    ENode* cam = ENode::Create("Main Camera", root);
    cam->tag = engine::Camera::kMainTag;
    cam->localPosition = {0, kCameraHeight, 0};
    // Pitched by 90 degrees to look straight down on the board.
    cam->SetLocalEulerAngles({90, 0, 0});
    mainCam = cam->AddBehaviour<engine::Camera>();
    mainCam->fieldOfView = GlobalValues::map_1;

    gameManager = ENode::Create("GameManager", root)->AddBehaviour<GameManager>();

    // The gameplay view: hidden until a level opens.
    ENode* view = ENode::Create("Gameplay", root);
    gameController = view->AddBehaviour<GameplayController>();
    settingButton = ENode::Create("Setting", view);
    replayButton = ENode::Create("Replay", view);
    botUI = ENode::Create("BotUI", view);
    botText = ENode::Create("BotText", view);
    gameController->setting = settingButton;
    gameController->replay = replayButton;
    gameController->botUI = botUI;
    gameController->botText = botText;

    // The board, the pins' parent and the solver turn together in a shuffle.
    ENode* board = ENode::Create("Board", view);
    nodeManager = board->AddBehaviour<NodeManager>();
    ENode* pins = ENode::Create("PinManager", view);
    pinManager = pins->AddBehaviour<PinManager>();
    pinManager->pinParent = ENode::Create("PinParent", pins);
    pinManager->planeTr = ENode::Create("Plane", pins);
    pinManager->planeTr->localPosition = PinManager::kPlaneRest;
    pinManager->bindings = &bindings;

    ENode* ropes = ENode::Create("VoraManager", view);
    voraManager = ropes->AddBehaviour<VoraManager>();
    voraManager->solverObject = ENode::Create("Solver", view);
    voraManager->mainCam = mainCam;
    voraManager->pin_layer = engine::LayerMask(Pin::kPinLayer);
    voraManager->solver = solver.get();
    voraManager->bindings = &bindings;
    voraManager->ropeTemplate = rope::DefaultRopeBlueprint();
    // The board reaches the camera setup through this callback, which reads voraManager from this
    // scene and so must not run once the scene is gone.
    nodeManager->setupCamera = [this](std::int32_t mapId) { voraManager->SetupCamera(mapId); };

    // Padlock and columns stand on the board and turn over with it; the key
    // follows its rope's middle particle in unturned space.
    ENode* lock = ENode::Create("PadLock", board);
    padLock = lock->AddBehaviour<PadLock>();
    lock->SetActive(false);
    ENode* keyNode = ENode::Create("Key", view);
    key = keyNode->AddBehaviour<KeyPadlock>();
    keyNode->SetActive(false);
    columnPool = ENode::Create("ColumnPool", board)->AddBehaviour<ColumnPool>();
    columnPool->bindings = &bindings;
    ENode* scissors = ENode::Create("ScissorsCut", view);
    scissorsCut = scissors->AddBehaviour<ScissorsCut>();
    scissors->SetActive(false);
    handTut = ENode::Create("HandTut", view);
    handTut->SetActive(false);
    voraManager->handTut = handTut;
    voraManager->padLock = padLock;
    voraManager->key = key;

    rope::ColliderDef lockBox;
    lockBox.type = rope::ShapeType::Box;
    lockBox.halfExtents = PadLock::kColliderSize;
    lockBox.filter = GlobalValues::padLockFilter;
    padLock->solverCollider = bindings.AddCollider(lock, lockBox);
    rope::ColliderDef plane;
    plane.type = rope::ShapeType::Plane;
    plane.friction = 0.6f;
    bindings.AddCollider(pinManager->planeTr, plane);

    gameManager->voraManager = voraManager;
    gameManager->nodeManager = nodeManager;
    // Null with a default def. BuildGame sets this and topUI later, because the screens are built
    // from this scene's scissorsCut.
    gameManager->homeManager = def.homeManager;
    gameManager->pinManager = pinManager;
    gameManager->topUI = def.topUI;
    gameManager->gameController = gameController;
    gameManager->columnPool = columnPool;
    // Hides board, pins, ropes and buttons in one go; the camera and the game manager sit directly
    // under root and stay active.
    view->SetActive(false);

    rootRef_ = root;
    voraRef_ = voraManager;
    pinsRef_ = pinManager;
    columnsRef_ = columnPool;
    // The solver steps after every behaviour's FixedUpdate (the held pin, the ropes' tension).
    stepHook_ = engine::Engine::AddPhysicsStepHook([vm = voraRef_](float dt) {
        if (VoraManager* v = vm.Get()) v->StepSolver(dt);
    });
}

GameScene::~GameScene() {
    // Goes first, so no physics step can reach the solver while it is being taken apart.
    engine::Engine::RemovePhysicsStepHook(stepHook_);
    // The managers may outlive this object, so each one still alive drops its pointer before the
    // solver and bindings are freed.
    if (VoraManager* v = voraRef_.Get()) v->DetachSolver();
    if (PinManager* p = pinsRef_.Get()) p->bindings = nullptr;
    if (ColumnPool* c = columnsRef_.Get()) c->bindings = nullptr;
    // Must run while the solver still exists.
    bindings.Clear();
    if (engine::Node* r = rootRef_.Get()) engine::Destroy(r);
    // When a scene is replaced, the new one is constructed before the old one is destroyed; the
    // check keeps the new one's pointer.
    if (current_ == this) current_ = nullptr;
}

}  // namespace plexo
