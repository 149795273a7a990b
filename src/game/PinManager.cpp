/*
 * Creates a level's pins from its record, finds them by position or id, and turns them over in the
 * shuffle. A pin's id is its index in pinsData and also in pins. With bindings set, each pin is
 * registered with the rope solver on creation and removed before its node is destroyed. Shuffle
 * runs as two chained tweens, and its booster ends with the second one or in ClearBoard.
 */
#include "game/PinManager.h"

#include "game/BoardMath.h"
#include "game/LevelManager.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Tween.h"
#include "game/SolverBindings.h"
#include "progression/ItemManager.h"

namespace plexo {

namespace {
// Pin collider in the solver: a vertical capsule the ropes wrap around, from
// below the board up to the pin's head.
constexpr float kPinRadius = 0.15f;
constexpr float kPinHalfHeight = 0.5f;
}  // namespace

void PinManager::Config() { DestroyPins(); }

void PinManager::DestroyPins() {
    for (Pin* p : pins) {
        // Tweens go first because their callbacks hold the pin, and the bindings next because they
        // keep the raw node pointer and read it on every Sync.
        engine::Tweens::Kill(p->node());
        if (bindings) bindings->Remove(p->node());
        p->node()->SetActive(false);
        engine::Destroy(p->node());
    }
    pins.clear();
}

void PinManager::ClearBoard() {
    DestroyPins();
    // Counts the tweens stopped on either node, since a shuffle is first a turn of pinParent and
    // then a move of planeTr. At zero no booster is reported as finished.
    int cut = 0;
    if (pinParent) {
        cut += engine::Tweens::Kill(pinParent);
        pinParent->localRotation = {};
    }
    if (planeTr) {
        cut += engine::Tweens::Kill(planeTr);
        planeTr->localPosition = kPlaneRest;
    }
    // A shuffle cut short still ends its booster, or no booster could be used again.
    if (cut > 0) {
        ItemManager::usingItem = false;
        ItemManager::onFinishUseItem.Invoke(ItemType::Shuffle);
    }
}

void PinManager::CreatePins() {
    DestroyPins();
    const auto& data = LevelManager::levelData->saveData.pinsData;
    for (std::size_t i = 0; i < data.size(); ++i) {
        engine::Node* n = engine::Node::Create("Pin_" + std::to_string(i), pinParent);
        n->layer = Pin::kPinLayer;
        n->localPosition = data[i].Position;
        auto* touch = n->AddBehaviour<engine::CapsuleCollider>();
        touch->radius = Pin::kTouchRadius;
        touch->height = Pin::kTouchHeight;
        // Raised by half its height, the capsule has its foot at the pin's origin and reaches up
        // to 2.2.
        touch->center = {0, Pin::kTouchHeight / 2.0f, 0};
        Pin* pin = n->AddBehaviour<Pin>();
        pin->Id(static_cast<std::int32_t>(i));
        pin->InitPin(data[i].IsLocked);
        if (data[i].IsLocked) pin->ConfigPin(true);
        if (bindings) {
            rope::ColliderDef def;
            def.type = rope::ShapeType::Capsule;
            def.radius = kPinRadius;
            def.halfHeight = kPinHalfHeight;
            pin->solverCollider = bindings->AddCollider(n, def, {0, 0.4f, 0});
            // Registers the attachment target now; Sync then reads the node's pose once for target
            // and collider.
            bindings->TargetFor(n);
        }
        pins.push_back(pin);
    }
}

Pin* PinManager::GetPin(engine::Vec3 p) {
    for (Pin* pin : pins) {
        engine::Vec3 d = pin->localPosition() - p;
        // Height is ignored. Half-even rounding sends 0.5 to 0, so a pin up to half a unit away on
        // x and z matches, and the first in the list wins.
        if (RoundHalfEven(d.x) == 0 && RoundHalfEven(d.z) == 0) return pin;
    }
    return nullptr;
}

Pin* PinManager::PinById(std::int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= pins.size()) return nullptr;
    return pins[static_cast<std::size_t>(id)];
}

void PinManager::ResetPin() {
    if (pinParent) pinParent->localRotation = {};
    for (Pin* p : pins) p->ResetRotation();
}

void PinManager::Shuffle() {
    // Drops the plane out of the way while the pins turn. It comes back at -1 and rises to its
    // rest, so usingItem stays set for about 1.25 s.
    planeTr->localPosition = {0, -5, 0};
    engine::Vec3 e = pinParent->localEulerAngles();
    engine::Tweens::LocalRotate(pinParent, {e.x, e.y, e.z + 180.0f}, 1.0f).OnComplete([this] {
        planeTr->localPosition = {0, -1, 0};
        engine::Tweens::LocalMove(planeTr, kPlaneRest, 0.25f).OnComplete([] {
            ItemManager::usingItem = false;
            ItemManager::onFinishUseItem.Invoke(ItemType::Shuffle);
        });
    });
    for (Pin* p : pins) p->Shuffle();
}

}  // namespace plexo
