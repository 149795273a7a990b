#pragma once
// A pin: the peg holding rope ends. Stands on a slot; dragged by the player,
// settles in 0.3 s, spends a move when it changed slot, and flies onto the
// other pin when its rope is collected.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/Color4.h"
#include "platform/engine/Behaviour.h"

namespace plexo {

class Pin : public engine::Behaviour {
public:
    static constexpr float rad = 2.8f;          // reach from the other end of each rope
    static constexpr float kLift = 0.6f;        // a held pin floats this high
    // The pin-layer collider the finger's ray hits: a vertical capsule standing
    // on the slot, tall enough that a 10-unit ray from the camera reaches the
    // pins in the corners of the largest board.
    static constexpr float kTouchRadius = 0.45f;
    static constexpr float kTouchHeight = 2.2f;
    static constexpr int kPinLayer = 8;

    std::int32_t id = 0;
    std::int32_t Id() const { return id; }
    void Id(std::int32_t v) { id = v; }

    bool isLocked = false;
    bool isPick = false;
    bool isPutDown = false;
    bool isCollect = false;
    engine::Vec3 startPos;
    std::vector<std::int32_t> voraIds;
    bool isSetup = false;

    // The look: a locked pin wears the locked mesh and material.
    bool lockedLook = false;
    Color4 materialColor;
    int solverCollider = -1;  // its collider in the rope solver

    void InitPin(bool isLock);
    void ConfigPin(bool lockedMesh);
    void AddVora(std::int32_t v) { voraIds.push_back(v); }
    int GetNumberRopes() const { return static_cast<int>(voraIds.size()); }
    void ChangeColor(Color4 col, Color4 warningCol);
    engine::Vec3 Move(engine::Vec3 pos, const std::vector<engine::Vec3>& centers);
    void PutDown(engine::Vec3 pos, std::function<void()> onPutDown);
    void MinusMove(engine::Vec3 pos);
    void CollectVora(engine::Vec3 pos, std::function<void()> onComplete);
    bool isComplete(std::int32_t voraId);
    void CollectOtherRopes(std::int32_t voraId);
    void Shuffle();
    void ResetRotation() { node()->SetLocalEulerAngles({0, 0, 0}); }

    engine::Vec3 localPosition() const { return node()->localPosition; }
    engine::Vec3 WorldPosition() const { return node()->position(); }
    bool shown() const { return node()->activeSelf(); }

private:
    engine::Routine Turn();
};

}  // namespace plexo
