#pragma once
// Pooled columns: posts standing on slots that ropes wrap around.
#include <memory>
#include <vector>

#include "game/GameObject.h"
#include "game/Routine.h"

namespace plexo {

class SolverBindings;

class Column : public GameObject {
public:
    int solverCollider = -1;
};

class ColumnPool : public GameObject {
public:
    static constexpr engine::Vec3 kColliderSize{0.3f, 0.773f, 0.3f};  // radius, half height
    GameObject* columnParent = this;
    std::vector<std::unique_ptr<Column>> columns;
    SolverBindings* bindings = nullptr;

    ColumnPool() { name = "ColumnPool"; }
    Column* GetColumn();
    void ResetPool();
    void Shuffle();
    void ResetShuffle();

private:
    Routine ShuffleRoutine();
};

}  // namespace plexo
