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
    if (bindings) {
        rope::ColliderDef def;
        def.type = rope::ShapeType::Capsule;
        def.radius = kColliderSize.x;
        def.halfHeight = kColliderSize.y;
        bindings->AddCollider(c, def);
    }
    columns.push_back(c);
    return c;
}

void ColumnPool::ResetPool() {
    for (engine::Node* c : columns) c->SetActive(false);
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
