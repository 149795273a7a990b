#pragma once
// The padlock standing on the board and the key hanging on the key rope.
#include "platform/engine/Behaviour.h"

namespace plexo {

class PadLock : public engine::Behaviour {
public:
    static constexpr engine::Vec3 kColliderSize{0.35f, 0.35f, 0.25f};  // half extents of its box
    int solverCollider = -1;  // a box with the padlock's filter, bound by the scene

    // Hiding it takes its collider out of the solver, so no rope is stuck on it any more.
    void OpenPadLock() { node()->SetActive(false); }
};

class KeyPadlock : public engine::Behaviour {
public:
    PadLock* padLock = nullptr;

    void SetKeyPos(engine::Vec3 pos) { node()->localPosition = pos; }
    void OpenPadLock();
};

}  // namespace plexo
