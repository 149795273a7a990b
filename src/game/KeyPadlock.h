#pragma once
// The padlock standing on the board and the key hanging on the key rope.
#include "game/GameObject.h"

namespace plexo {


class PadLock : public GameObject {
public:
    static constexpr engine::Vec3 kColliderSize{0.35f, 0.35f, 0.25f};  // half extents of its box
    int solverCollider = -1;  // a box with the padlock's filter, bound by the scene

    PadLock() { name = "PadLock"; }
    // Hiding it takes its collider out of the solver, so no rope is stuck on it any more.
    void OpenPadLock() { SetActive(false); }
};

class KeyPadlock : public GameObject {
public:
    PadLock* padLock = nullptr;

    KeyPadlock() { name = "Key"; }
    void SetKeyPos(engine::Vec3 pos) { localPosition = pos; }
    void OpenPadLock();
};

}  // namespace plexo
