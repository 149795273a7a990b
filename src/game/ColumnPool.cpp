#include "game/ColumnPool.h"

#include <algorithm>

#include "game/GameHooks.h"
#include "game/GameManager.h"
#include "game/Tween.h"
#include "game/SolverBindings.h"

namespace plexo {

Column* ColumnPool::GetColumn() {
    for (auto& c : columns)
        if (!c->activeSelf()) return c.get();
    auto c = std::make_unique<Column>();
    c->name = "Column_" + std::to_string(columns.size());
    c->parent = columnParent;
    if (bindings) {
        rope::ColliderDef def;
        def.type = rope::ShapeType::Capsule;
        def.radius = kColliderSize.x;
        def.halfHeight = kColliderSize.y;
        c->solverCollider = bindings->AddCollider(c.get(), def);
    }
    columns.push_back(std::move(c));
    return columns.back().get();
}

void ColumnPool::ResetPool() {
    for (auto& c : columns) c->SetActive(false);
}

void ColumnPool::Shuffle() {
    if (!columns.empty()) Routines::Start(this, ShuffleRoutine());
}

Routine ColumnPool::ShuffleRoutine() {
    float a = GameManager::isShuffle ? 180.0f : 0.0f;
    engine::Vec3 from{0, 0, a + 180.0f}, to{0, 0, a};
    for (auto& c : columns) {
        engine::Vec3 p = c->localPosition;
        Tweens::LocalMove(c.get(), {p.x, -p.y, p.z}, 1.0f);
    }
    float t = 0.0f;
    while (t < 1.0f) {
        t += GameHooks::deltaTime;
        for (auto& c : columns) c->localEulerAngles(from + (to - from) * std::clamp(t, 0.0f, 1.0f));
        co_await NextFrame();
    }
}

void ColumnPool::ResetShuffle() {
    for (auto& c : columns) {
        c->localEulerAngles({0, 0, 0});
        if (c->localPosition.y < 0) c->localPosition.y = -c->localPosition.y;
    }
}

}  // namespace plexo
