#pragma once
// A component attached to a Node (node->AddBehaviour<T>(...)). The engine calls:
//   Awake       once, when the node is first active in the hierarchy
//   OnEnable    each time it becomes active-and-enabled (right after Awake the first time)
//   Start       once, at the start of the first frame it is active-and-enabled, before any Update
//   FixedUpdate every physics step (0.02 s of game time), Update every frame, LateUpdate after tweens
//   OnDisable   each time it stops being active-and-enabled
//   OnDestroy   once, when destroyed (only if it was ever awake)
//   OnApplicationPause / OnApplicationFocus for active behaviours, when the app changes state
// Behaviours added while a scene is being built (or inside an AwakeBatch) wake
// only when the building ends, so the builder can wire their fields first.
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace plexo::engine {

class Behaviour : public Object {
public:
    Behaviour() = default;
    ~Behaviour() override;

    Node* node() const { return node_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its node active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Routines stop when the node is hidden or destroyed (not when the behaviour is merely disabled).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

private:
    friend class World;
    friend class Node;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    unsigned char phases_ = detail::kAllPhases;  // the per-step callbacks its type overrides
    unsigned char inWalks_ = 0;                  // the phase walk lists it is in
    size_t registryIndex_ = 0;
};

// While one of these lives, behaviours added to nodes wait to wake until the
// outermost batch ends (like objects made from a template in one go).
class AwakeBatch {
public:
    AwakeBatch();
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;
};

}  // namespace plexo::engine
