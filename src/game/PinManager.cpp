#include "game/PinManager.h"

#include "game/BoardMath.h"
#include "game/LevelManager.h"
#include "game/Routine.h"
#include "game/Tween.h"
#include "game/SolverBindings.h"
#include "progression/ItemManager.h"

namespace plexo {

namespace {
// Pin collider in the solver: a vertical capsule the ropes wrap around, from
// below the board up to the pin's head.
constexpr float kPinRadius = 0.15f;
constexpr float kPinHalfHeight = 0.5f;
}  // namespace

PinManager::PinManager() {
    name = "PinManager";
    pinParent.name = "PinParent";
    pinParent.parent = this;
    planeTr.name = "Plane";
    planeTr.parent = this;
    planeTr.localPosition = {0, -0.12f, 0};
}

void PinManager::Config() { DestroyPins(); }

void PinManager::DestroyPins() {
    for (auto& p : pins) {
        Tweens::KillAll(p.get());
        Routines::StopAll(p.get());
        if (bindings) bindings->Remove(p.get());
    }
    pins.clear();
}

void PinManager::CreatePins() {
    DestroyPins();
    const auto& data = LevelManager::levelData->saveData.pinsData;
    for (std::size_t i = 0; i < data.size(); ++i) {
        auto pin = std::make_unique<Pin>();
        pin->parent = &pinParent;
        pin->name = "Pin_" + std::to_string(i);
        pin->Id(static_cast<std::int32_t>(i));
        pin->localPosition = data[i].Position;
        pin->InitPin(data[i].IsLocked);
        if (data[i].IsLocked) pin->ConfigPin(true);
        if (bindings) {
            rope::ColliderDef def;
            def.type = rope::ShapeType::Capsule;
            def.radius = kPinRadius;
            def.halfHeight = kPinHalfHeight;
            pin->solverCollider = bindings->AddCollider(pin.get(), def, {0, 0.4f, 0});
            bindings->TargetFor(pin.get());
        }
        pins.push_back(std::move(pin));
    }
}

Pin* PinManager::GetPin(engine::Vec3 p) {
    for (auto& pin : pins) {
        engine::Vec3 d = pin->localPosition - p;
        if (RoundHalfEven(d.x) == 0 && RoundHalfEven(d.z) == 0) return pin.get();
    }
    return nullptr;
}

Pin* PinManager::PinById(std::int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= pins.size()) return nullptr;
    return pins[static_cast<std::size_t>(id)].get();
}

void PinManager::ResetPin() {
    pinParent.localRotation = {};
    for (auto& p : pins) p->ResetRotation();
}

void PinManager::Shuffle() {
    planeTr.localPosition = {0, -5, 0};
    engine::Vec3 e = pinParent.localEulerAngles();
    Tweens::LocalRotate(&pinParent, {e.x, e.y, e.z + 180.0f}, 1.0f, [this] {
        planeTr.localPosition = {0, -1, 0};
        Tweens::LocalMove(&planeTr, {0, -0.12f, 0}, 0.25f, [] {
            ItemManager::usingItem = false;
            ItemManager::onFinishUseItem.Invoke(ItemType::Shuffle);
        });
    });
    for (auto& p : pins) p->Shuffle();
}

}  // namespace plexo
