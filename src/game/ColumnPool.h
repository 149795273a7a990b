#pragma once
// Pooled columns: posts standing on slots that ropes wrap around.
#include <vector>

#include "platform/engine/Behaviour.h"

namespace plexo {

class SolverBindings;

class ColumnPool : public engine::Behaviour {
public:
    static constexpr engine::Vec3 kColliderSize{0.3f, 0.773f, 0.3f};  // radius, half height
    engine::Node* columnParent = nullptr;  // the pool's own node when unset
    std::vector<engine::Node*> columns;
    SolverBindings* bindings = nullptr;

    // A hidden column to stand on the board (the pool grows when none is free).
    engine::Node* GetColumn();
    // The post's collider in the solver, once the column stands where it goes.
    void AddCollider(engine::Node* column);
    void ResetPool();
    void Shuffle();
    void ResetShuffle();

private:
    engine::Routine ShuffleRoutine();
};

}  // namespace plexo
