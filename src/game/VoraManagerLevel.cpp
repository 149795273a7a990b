// The rope manager's level build: pins, ropes, keys, padlock, columns and
// blocked slots from the loaded level record.
#include <algorithm>

#include "game/ColumnPool.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/GameRandom.h"
#include "game/GameplayController.h"
#include "game/GlobalValues.h"
#include "game/KeyPadlock.h"
#include "game/LevelManager.h"
#include "game/NodeManager.h"
#include "game/Pin.h"
#include "game/PinManager.h"
#include "game/Vora.h"
#include "game/VoraManager.h"
#include "progression/DataManager.h"
#include "progression/ItemManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Tween.h"

namespace plexo {

void VoraManager::ClearBoard() {
    auto* gm = GameManager::Instance();
    // Routines and tweens of the previous board stop here: a sleep switch, a
    // gravity turn, a delayed cut or the tutorial hand must not act on this one.
    StopAllRoutines();
    deactivateRoutine = {};
    isHit = false;
    moving = false;
    // The previous level's pins are about to go; nothing may point at them.
    select_Pin = nullptr;
    select_node = nullptr;
    currentNode = nullptr;
    currentPos = {};
    startCut = {};
    GameManager::collectingVora = false;
    GameManager::isPick(false);
    if (solverObject) {
        engine::Tweens::Kill(solverObject);
        solverObject->localRotation = {};
    }
    // A shuffle cut short can leave gravity part way round: back to its start.
    if (solver) solver->SetGravity(baseGravity_);
    if (handTut) {
        engine::Tweens::Kill(handTut);
        handTut->SetActive(false);
    }
    if (key) {
        engine::Tweens::Kill(key->node());
        key->node()->SetActive(false);
    }
    if (padLock) padLock->node()->SetActive(false);
    if (gm && gm->nodeManager) {
        engine::Tweens::Kill(gm->nodeManager->node());
        gm->nodeManager->node()->localRotation = {};
    }
    DestroyRopes();
    // Pins and columns give back their solver slots before any is taken
    // again, so the new board's colliders get the same ids as on a first run.
    if (gm && gm->pinManager) gm->pinManager->ClearBoard();
    if (gm && gm->columnPool) gm->columnPool->ResetPool();
}

void VoraManager::PlaceBoard() {
    // Everything stands where the build put it, as if it had always stood
    // there: no collider sweeps from where the last board left it, and the
    // physics steps and the draws of chance start over.
    if (bindings) bindings->Sync(/*teleport=*/true);
    if (solver) {
        rope::Pose pose;
        if (solverObject) {
            pose.position = solverObject->position();
            pose.rotation = solverObject->rotation();
        }
        solver->PlaceAt(pose);
    }
    engine::Engine::RealignPhysicsSteps();
    GameRandom::Restart();
}

void VoraManager::LoadDataVora() {
    ClearBoard();
    time = 0;
    Activate();
    Deactivate();
    GameManager::gameState(GameState::Play);
    auto* gm = GameManager::Instance();
    if (gm && gm->pinManager) gm->pinManager->CreatePins();
    LoadVoraShape();
    LoadKey();
    LoadColumn();
    if (gm && gm->nodeManager) gm->nodeManager->SetLockedSlots();
    Tutorial();
    if (gm && gm->gameController) gm->gameController->SetUIForLevelOne();
    LevelManager::revive_times = 0;
    ItemManager::lockBoosters = false;
    PlaceBoard();
    ++builds;
    const std::int32_t level = LevelManager::currentLevel();
    if (GameHooks::logEventLevelStart) GameHooks::logEventLevelStart(level, "Normal");
    struct Milestone {
        std::int32_t level;
        bool DataModule::*flag;
        const char* event;
    };
    static constexpr Milestone milestones[] = {
        {4, &DataModule::level_4, "Level_Up_4"}, {5, &DataModule::level_5, "Level_Up_5"},
        {6, &DataModule::level_6, "Level_Up_6"}, {8, &DataModule::level_8, "Level_Up_8"},
        {9, &DataModule::level_9, "Level_Up_9"},
    };
    for (const auto& m : milestones) {
        if (level != m.level || DataManager::data.*m.flag) continue;
        if (GameHooks::logEvent) GameHooks::logEvent(m.event);
        DataManager::data.*m.flag = true;
    }
}

void VoraManager::LoadVoraShape() {
    const auto& data = LevelManager::levelData->saveData.ropesData;
    auto* gm = GameManager::Instance();
    NodeManager* board = gm ? gm->nodeManager : nullptr;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto& P = data[i].Particles;
        if (P.size() < 25) continue;  // refused at load; never reached with a checked record
        engine::Node* n = engine::Node::Create("Vora_" + std::to_string(i), solverObject ? solverObject : node());
        Vora* rope = n->AddBehaviour<Vora>();
        rope->solver = solver;
        rope->bindings = bindings;
        if (solver) {
            std::vector<engine::Vec3> points;
            points.reserve(P.size());
            for (const auto& p : P) points.push_back(p.position);
            rope->actor = solver->CreateRope(ropeTemplate, points).Index();
        }
        if (board) {
            board->FillNode(P[0].position, true);
            board->FillNode(P[24].position, true);
        }
        if (rope::Rope* r = rope->Actor()) {
            const int count = r->ActiveCount();
            r->SetPosition(0, P[0].position - engine::Vec3{0, 0.1f, 0});
            r->SetPosition(count - 1, P[24].position - engine::Vec3{0, 0.1f, 0});
            for (std::size_t k = 0; k + 1 < P.size() && static_cast<int>(k + 2) < count; ++k)
                r->SetPosition(static_cast<int>(k + 1), P[k].position);
            // End particles and their neighbours never count in rope contacts.
            for (int a = 0; a < count; ++a) {
                std::int32_t f = GlobalValues::midVoraFilter;
                if (a == 0 || a == count - 1) f = GlobalValues::headVoraFilter;
                else if (a == 1 || a == count - 2) f = GlobalValues::preHeadFilter;
                r->SetFilter(a, f);
            }
            r->SetSpareFilter(GlobalValues::midVoraFilter);
        }
        rope->ConfigNode(P[0].position, P[24].position, static_cast<std::int32_t>(i));
        ropes.push_back(rope);
    }
    InvalidateGeometry();
    SetVoraColor();
}

void VoraManager::LoadKey() {
    const auto& level = LevelManager::levelData->saveData;
    // A padlock left standing by an earlier level would make this one
    // unwinnable: the board was cleared of both, a level without keys shows neither.
    if (level.keysData.empty()) return;
    if (!padLock || !key || level.clampsData.empty()) return;
    engine::Node* lock = padLock->node();
    lock->SetActive(true);
    key->node()->SetActive(true);
    lock->localPosition = level.clampsData[0].Position + engine::Vec3{0, 0.3f, 0};
    lock->localRotation = level.clampsData[0].Rotation;
    engine::Vec3 e = lock->localEulerAngles();
    lock->SetLocalEulerAngles({e.x, e.y + 90.0f, e.z});
    for (const auto& k : level.keysData) {
        if (Vora* r = RopeAt(k.VoraIndex)) {
            r->hasKey = true;
            r->key = key;
        }
        key->padLock = padLock;
    }
}

void VoraManager::LoadColumn() {
    auto* gm = GameManager::Instance();
    ColumnPool* pool = gm ? gm->columnPool : nullptr;
    if (!pool) return;
    pool->ResetPool();
    for (const auto& c : LevelManager::levelData->saveData.columnsData) {
        if (gm->nodeManager) gm->nodeManager->SetColumnSlot(c.Position);
        engine::Node* col = pool->GetColumn();
        col->localPosition = {c.Position.x, 0.773f, c.Position.z};
        col->SetActive(true);
        pool->AddCollider(col);
    }
}

}  // namespace plexo
