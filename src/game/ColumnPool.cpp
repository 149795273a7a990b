#include "game/ColumnPool.h"

#include <algorithm>

#include "game/GameManager.h"
#include "game/SolverBindings.h"
#include "platform/engine/Time.h"
#include "platform/engine/Tween.h"

namespace plexo {

engine::Node* ColumnPool::GetColumn() {
    for (engine::Node* c : columns)
        if (!c->activeSelf()) return c;
    engine::Node* c = engine::Node::Create("Column_" + std::to_string(columns.size()), columnParent ? columnParent : node());
    c->SetActive(false);
    columns.push_back(c);
    return c;
}

void ColumnPool::AddCollider(engine::Node* column) {
    if (!bindings || !column) return;
    rope::ColliderDef def;
    def.type = rope::ShapeType::Capsule;
    def.radius = kColliderSize.x;
    def.halfHeight = kColliderSize.y;
    bindings->AddCollider(column, def);
}

void ColumnPool::ResetPool() {
    // A pooled column keeps nothing of the board it stood on: no collider
    // (the level build adds one where the column stands, so the solver sees
    // the same colliders in the same order whatever the pool held before), no
    // flip still running, no turned pose.
    StopAllRoutines();
    for (engine::Node* c : columns) {
        engine::Tweens::Kill(c);
        if (bindings) bindings->Remove(c);
        c->SetActive(false);
        c->SetLocalEulerAngles({0, 0, 0});
        c->localPosition = {};
    }
}

void ColumnPool::Shuffle() {
    if (!columns.empty()) StartRoutine(ShuffleRoutine());
}

engine::Routine ColumnPool::ShuffleRoutine() {
    float a = GameManager::isShuffle ? 180.0f : 0.0f;
    engine::Vec3 from{0, 0, a + 180.0f}, to{0, 0, a};
    for (engine::Node* c : columns) {
        engine::Vec3 p = c->localPosition;
        engine::Tweens::LocalMove(c, {p.x, -p.y, p.z}, 1.0f);
    }
    float t = 0.0f;
    while (t < 1.0f) {
        t += engine::Time::deltaTime();
        for (engine::Node* c : columns) c->SetLocalEulerAngles(from + (to - from) * std::clamp(t, 0.0f, 1.0f));
        co_await engine::NextFrame();
    }
}

void ColumnPool::ResetShuffle() {
    for (engine::Node* c : columns) {
        c->SetLocalEulerAngles({0, 0, 0});
        if (c->localPosition.y < 0) c->localPosition.y = -c->localPosition.y;
    }
}

}  // namespace plexo
