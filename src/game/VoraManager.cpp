/*
 * Turns pointer input into pin moves and drives the rope solver. Update picks a pin on press and
 * drops it on release; in between, FixedUpdate moves it and marks the slot below. select_Pin is
 * the chosen pin, select_node the slot it came from and currentNode the slot last hovered. isHit
 * holds from press to release, while moving lasts until the pin has landed. An ordinary landing
 * also tries a collection and starts the countdown to solver sleep.
 */
#include "game/VoraManager.h"

#include <algorithm>

#include "game/BoardMath.h"
#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/Node.h"
#include "game/NodeManager.h"
#include "game/Pin.h"
#include "game/PinManager.h"
#include "game/Vora.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"
#include "progression/ItemManager.h"
#include "progression/SoundManager.h"
#include "progression/TopUI.h"

namespace plexo {

void VoraManager::DetachSolver() {
    // Ropes go first, while solver is still set, so that ClearRopes reaches it; ids of -1 let
    // Config register the handlers again.
    DestroyRopes();
    if (solver && particleHandler_ >= 0) {
        solver->RemoveHandler(particleHandler_);
        solver->RemoveHandler(colliderHandler_);
    }
    particleHandler_ = colliderHandler_ = -1;
    solver = nullptr;
}

void VoraManager::Config() {
    if (solver) {
        engine::Vec3 g = solver->Gravity();
        // Kept pointing down even when Config runs on a flipped board.
        baseGravity_ = g.y > 0 ? -g : g;
    }
    if (solver && particleHandler_ < 0) {
        // Registered once per solver, with an ObjectRef tested on every call rather than a bare
        // this.
        engine::ObjectRef<VoraManager> self(this);
        particleHandler_ = solver->OnParticleContacts(
            [self](const rope::Solver&, std::span<const rope::ParticleContact> c) {
                if (VoraManager* vm = self.Get()) vm->OnParticleContacts(c);
            });
        colliderHandler_ = solver->OnColliderContacts(
            [self](const rope::Solver&, std::span<const rope::ColliderContact> c) {
                if (VoraManager* vm = self.Get()) vm->OnColliderContacts(c);
            });
    }
    DestroyRopes();
}

void VoraManager::DestroyRopes() {
    for (Vora* r : ropes) {
        r->solver = nullptr;  // the solver forgets its actors below
        r->node()->SetActive(false);
        engine::Destroy(r->node());
    }
    ropes.clear();
    if (solver) solver->ClearRopes();
    InvalidateGeometry();
}

void VoraManager::SetupCamera(std::int32_t mapId) {
    if (mainCam) mainCam->fieldOfView = FieldOfViewForMap(mapId);
}

Vora* VoraManager::RopeAt(std::int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= ropes.size()) return nullptr;
    return ropes[static_cast<std::size_t>(id)];
}

// id names a pin, not a rope, and every rope tied to that pin is picked with it.
void VoraManager::PickRopes(std::int32_t id) {
    SoundManager::PlaySound(SoundType::PickPin);
    GameHooks::Vibrate();
    for (Vora* r : ropes)
        if (r->CheckPinId(id)) r->PickVora();
}

void VoraManager::UnPickRopes(std::int32_t id) {
    for (Vora* r : ropes)
        if (r->CheckPinId(id)) r->UnPick();
}

// Returns a buffer reused by the next call, so read it at once. Each entry is the still end of a
// rope on the held pin.
const std::vector<engine::Vec3>& VoraManager::GetCenterPoints(std::int32_t id) {
    centerPoints_.clear();
    for (Vora* r : ropes)
        if (r->CheckPinId(id)) centerPoints_.push_back(r->GetCenterPoint());
    return centerPoints_;
}

void VoraManager::FindPosibleNode(engine::Vec3 p) {
    auto* gm = GameManager::Instance();
    Node* n = gm && gm->nodeManager ? gm->nodeManager->GetNode(p) : nullptr;
    if (!n) {
        // Off any slot the mark goes out but currentNode stays, so UnPickPin and HandRoutine still
        // know the last hovered slot.
        if (currentNode) currentNode->UnSelect();
        return;
    }
    if (currentNode && n->X == currentNode->X && n->Y == currentNode->Y) {
        n->Select();
        return;
    }
    if (currentNode) currentNode->UnSelect();
    n->Select();
    currentNode = n;
}

void VoraManager::PutDownVora(std::int32_t id, engine::Vec3 p) { PutDownOnSlot(id, p, /*last=*/false); }

void VoraManager::PutLastVoraDown(std::int32_t id, engine::Vec3 p) { PutDownOnSlot(id, p, /*last=*/true); }

void VoraManager::PutDownOnSlot(std::int32_t id, engine::Vec3 p, bool last) {
    auto* gm = GameManager::Instance();
    Node* n = gm && gm->nodeManager ? gm->nodeManager->GetNode(p) : nullptr;
    // With no slot under p the pin goes back to where it came from.
    if (!n) n = select_node;
    if (!n || !select_Pin) return;
    // Set before the flight, so the slot counts as taken while the pin is still in the air.
    n->isFilled = true;
    if (currentNode) currentNode->UnSelect();
    select_Pin->PutDown(n->localPosition(), [this, id, n, last] {
        onPutVoraDown(id, n);
        if (last) Deactivate();
    });
}

void VoraManager::NoteRefusedDrop(std::int32_t id, engine::Vec3 p) {
    auto* gm = GameManager::Instance();
    if (!gm || !gm->nodeManager || !select_node || gm->nodeManager->GetNode(p)) return;
    // Letting go a little off the slot the pin came from is putting it back, not a refused move.
    const engine::Vec3 home = select_node->localPosition();
    const float dx = p.x - home.x, dz = p.z - home.z;
    if (dx * dx + dz * dz < kRefusalDistance * kRefusalDistance) return;
    refusal.pinId = id;
    refusal.at = engine::Time::time();
    ++refusal.count;
    SoundManager::PlayFeedback(kRefusedDropClip);
}

void VoraManager::onPutVoraDown(std::int32_t id, Node*) {
    // Must be cleared for the next press to be accepted and for DeactivateRoutine to let the
    // solver sleep.
    moving = false;
    CollectVora();
    Deactivate();
    UnPickRopes(id);
}

// Reached when a rope lets go by itself while the button may still be down; clearing isHit stops
// the pin following the pointer and keeps the later release from dropping it again.
void VoraManager::UnPickPin() {
    isHit = false;
    if (currentNode) {
        currentNode->UnSelect();
        currentNode->isFilled = false;
    }
    // Has to follow the clearing above: if the pin never left its slot, currentNode and
    // select_node are the same and it must end up filled.
    if (select_node) select_node->isFilled = true;
    if (!select_Pin || !select_node) return;
    select_Pin->PutDown(select_node->localPosition(), [this] {
        time = 0;
        moving = false;
        Deactivate();
    });
}

bool VoraManager::isCollectingVora() const { return select_Pin && select_Pin->isCollect; }

void VoraManager::TimeOut() {
    if (select_node) select_node->RemoveHighlight();
    // Drops the pin at its last position as a release would; with isHit cleared below, the real
    // release does not drop it twice.
    if (isHit && select_Pin) {
        if (LevelManager::levelData->saveData.HasMoveCount) {
            PutLastVoraDown(select_Pin->Id(), currentPos);
        } else {
            PutDownVora(select_Pin->Id(), currentPos);
        }
    }
    isHit = false;
}

void VoraManager::Replay() {
    isStart = false;
    if (solverObject) solverObject->localRotation = {};
    if (solver) {
        // Gravity pointing up marks a board left shuffled, so it is turned back along with the
        // rotation.
        engine::Vec3 g = solver->Gravity();
        if (g.y > 0) solver->SetGravity(-g);
    }
    LoadDataVora();
}

// ---- solver sleep ----

engine::Routine VoraManager::DeactivateRoutine() {
    co_await engine::Wait(kSleepDelay);
    // A pin may have been picked during the wait, and Activate does not stop this routine.
    if (!moving) {
        changeSleepThreshhold = true;
        if (solver) solver->SetSleepThreshold(kAsleepSleepThreshold);
    }
}

void VoraManager::Deactivate() {
    // Each call restarts the wait, so only the last one counts.
    if (deactivateRoutine) StopRoutine(deactivateRoutine);
    deactivateRoutine = StartRoutine(DeactivateRoutine());
}

void VoraManager::Activate() {
    if (changeSleepThreshhold) {
        if (solver) solver->SetSleepThreshold(kAwakeSleepThreshold);
        changeSleepThreshhold = false;
    }
}

// ---- shuffle ----

engine::Routine VoraManager::GravityRoutine() {
    engine::Vec3 start = solver ? solver->Gravity() : engine::Vec3{0, -9.81f, 0};
    engine::Vec3 target = -start;
    float t = 0.0f;
    while (true) {
        co_await engine::NextFrame();
        t += engine::Time::deltaTime();
        if (t >= 1.0f) {
            if (solver) solver->SetGravity(target);
            Deactivate();
            co_return;
        }
        // Passes through zero halfway: a start of -9.81 gives -4.905 at t = 0.25.
        if (solver) solver->SetGravity(start + (target - start) * std::clamp(t, 0.0f, 1.0f));
    }
}

void VoraManager::Shuffle() {
    // Set directly, since Activate wakes the solver only after DeactivateRoutine has put it to
    // sleep.
    if (solver) solver->SetSleepThreshold(kAwakeSleepThreshold);
    changeSleepThreshhold = false;
    Deactivate();
    engine::Vec3 e = solverObject->localEulerAngles();
    // These are engine::Tweens, not the plexo tweens. Play resumes only when the turn is done, at
    // about the time GravityRoutine finishes its own second.
    engine::Tweens::LocalRotate(solverObject, {e.x, e.y, e.z + 180.0f}, 1.0f).OnComplete([] {
        GameManager::gameState(GameState::Play);
        TopUI::isFreezed = false;
    });
    GameManager::isShuffle = !GameManager::isShuffle;
    StartRoutine(GravityRoutine());
}

// ---- first-level tutorial ----

engine::Routine VoraManager::HandRoutine() {
    auto* gm = GameManager::Instance();
    NodeManager* board = gm ? gm->nodeManager : nullptr;
    const engine::Vec3 O{0.8f, 2.0f, 1.0f}, D{-0.8f, 2.0f, 1.0f};
    const float pressScale = 0.5f, restScale = 0.6f;
    int x0 = currentNode ? currentNode->X : 0, y0 = currentNode ? currentNode->Y : 0;
    handTut->localScale = engine::Vec3::One() * restScale;
    while (true) {
        // Checked once a round, so a hand hidden midway still finishes its current cycle.
        if (!handTut->activeSelf()) co_return;
        engine::Tweens::Scale(handTut, pressScale, 0.25f);
        co_await engine::Wait(0.25f);
        engine::Tweens::LocalMove(handTut, D, 1.0f);
        co_await engine::Wait(1.0f);
        engine::Tweens::Scale(handTut, restScale, 0.25f);
        co_await engine::Wait(0.25f);
        Node* n = nullptr;
        if (select_Pin && board) n = board->GetTutorialNode(select_Pin->localPosition());
        if (!n) n = currentNode;
        int nx = n ? n->X : x0, ny = n ? n->Y : y0;
        // One slot is 0.8 units, counted from the slot the hand began at: two columns on gives x =
        // 0.8 + 2 * 0.8 = 2.4. The move takes half of the wait that follows, leaving a short rest.
        engine::Tweens::LocalMove(handTut, {O.x + (nx - x0) * 0.8f, 2.0f, O.z + (ny - y0) * 0.8f}, 0.5f);
        co_await engine::Wait(1.0f);
    }
}

void VoraManager::Tutorial() {
    if (!handTut) return;
    // Only the first level's board shows the hand, and only when it has a pin
    // to point at (an empty board's file was refused); any other board built
    // after it goes without.
    if (LevelManager::currentLevel() != 1 || ropes.empty()) {
        handTut->SetActive(false);
        return;
    }
    auto* gm = GameManager::Instance();
    handTut->SetActive(true);
    currentNode = gm && gm->nodeManager ? gm->nodeManager->GetTutorialNode(kTutorialSlot) : nullptr;
    if (currentNode) currentNode->Select();
    // Must equal O in HandRoutine, from which later positions are counted.
    handTut->localPosition = {0.8f, 2.0f, 1.0f};
    StartRoutine(HandRoutine());
}

// ---- colouring ----

void VoraManager::SetVoraColor() {
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        auto id = static_cast<std::int32_t>(i);
        // Ropes already coloured by SetVoraBunchColors ignore this, so groups have to be coloured
        // first. Past twelve ropes the pairs repeat.
        ropes[i]->SetupColor(voraColors.GetVoraColor(id), voraColors.GetVoraWarningColor(id));
    }
}

void VoraManager::SetVoraBunchColors(const std::vector<std::int32_t>& voraIds, Color4 col, Color4 warningCol) {
    for (auto id : voraIds)
        if (Vora* r = RopeAt(id)) r->SetupColor(col, warningCol);
}

void VoraManager::ResetVoraColors() {
    for (Vora* r : ropes) r->ChangeMeshColor(r->color);
}

// ---- frame and physics step ----

Pin* VoraManager::PinUnderPointer(engine::Vec2 screen) const {
    if (!mainCam) return nullptr;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(mainCam->ScreenPointToRay(screen), hit, kRayLength, pin_layer)) return nullptr;
    return hit.node ? hit.node->GetBehaviour<Pin>() : nullptr;
}

void VoraManager::Update() {
    const float dt = engine::Time::deltaTime();
    if (GameHooks::noInternet && GameHooks::noInternet()) return;
    const GameState state = GameManager::gameState();
    const engine::Vec2 pointer{engine::Input::mousePosition().x, engine::Input::mousePosition().y};
    const bool down = engine::Input::GetMouseButtonDown(0), up = engine::Input::GetMouseButtonUp(0);
    if (state == GameState::UseItem) {
        if (!ItemManager::isScissors || !mainCam) return;
        if (down) startCut = mainCam->ScreenPointToRay(pointer).direction * 10.0f;
        if (up) {
            engine::Vec3 d = mainCam->ScreenPointToRay(pointer).direction;
            ScreenSpaceCut({startCut.x, startCut.z}, {10.0f * d.x, 10.0f * d.z});
        }
        return;
    }
    if (state != GameState::Play) return;
    auto* gm = GameManager::Instance();
    if (down) {
        const auto& level = LevelManager::levelData->saveData;
        // Refused while the last pin is still landing, or when a level that counts moves has none
        // left.
        if (moving || (level.HasMoveCount && gm && gm->topUI && gm->topUI->moves() <= 0)) return;
        Pin* hit = PinUnderPointer(pointer);
        if (hit) {
            select_Pin = hit;
            if (LevelManager::currentLevel() == 1 && select_Pin->Id() != 2) {
                select_Pin = nullptr;
                return;
            }
            // Vora::CollectVora sets isLocked and isCollect, so the pins of a finished rope cannot
            // be taken in flight.
            if (select_Pin->isLocked || select_Pin->isCollect || select_Pin->isPutDown || select_Pin->isPick) return;
            // The clock starts with the first accepted pick, not when the level loads.
            if (!isStart) {
                isStart = true;
                if (gm && gm->topUI) gm->topUI->StartCountTime();
            }
            select_Pin->isPick = true;
            Activate();
            isHit = true;
            moving = true;
            NodeManager* board = gm ? gm->nodeManager : nullptr;
            if (board) {
                board->FillNode(select_Pin->localPosition(), false);
                select_node = board->GetNode(select_Pin->localPosition());
            }
            if (select_node) {
                select_node->HighlightNode();
                select_Pin->startPos = select_node->localPosition();
            } else {
                select_Pin->startPos = select_Pin->localPosition();
            }
            currentNode = select_node;
            PickRopes(select_Pin->Id());
        }
    }
    if (up) {
        if (select_node) select_node->RemoveHighlight();
        if (isHit && select_Pin) {
            NoteRefusedDrop(select_Pin->Id(), currentPos);
            PutDownVora(select_Pin->Id(), currentPos);
        }
        // Ends the following in FixedUpdate; moving stays set until the pin lands.
        isHit = false;
    }
    time += dt;
    // Collection is also tried at intervals, not just on landing.
    if (time > kCollectInterval) {
        time = 0;
        CollectVora();
    }
}

void VoraManager::FixedUpdate() {
    if (!isHit || !select_Pin || !mainCam) return;
    const engine::Vec3 m = engine::Input::mousePosition();
    engine::Vec3 w = mainCam->ScreenToWorldPoint({m.x, m.y, 10.0f});
    // The still ends of the ropes go in with the pointer position, and Move returns where the pin
    // ends up; a release uses this result, not the pointer.
    engine::Vec3 p = select_Pin->Move(w, GetCenterPoints(select_Pin->Id()));
    // A shuffled board is turned half round, so x is mirrored before slots are looked up.
    if (GameManager::isShuffle) p.x = -p.x;
    currentPos = p;
    FindPosibleNode(currentPos);
}

void VoraManager::StepSolver(float dt) {
    if (!solver) return;
    // Has to come before Step, or the ropes would be solved against the poses of the step before.
    if (bindings) bindings->Sync();
    rope::Pose pose;
    if (solverObject) {
        pose.position = solverObject->position();
        pose.rotation = solverObject->rotation();
    }
    solver->SetPose(pose);
    solver->Step(dt);
    // Comes after Step, which moves the particles.
    InvalidateGeometry();
}

}  // namespace plexo
