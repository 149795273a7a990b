#pragma once
// Engine-internal state shared between the engine's .cpp files. Not for game code.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"

namespace plexo::engine {

struct TimeState {
    double time = 0;            // game time at the start of this frame
    double deltaTime = 0;
    double fixedTime = 0;
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    int64_t frameCount = 0;
    float timeScale = 1.0f;
    int targetFrameRate = -1;
    bool inFixedStep = false;
};
TimeState& TimeMut();
// The frame number, readable from any thread (log lines written by workers).
int64_t FrameCountAnyThread();

// Readable name of a type for log lines ("plexo::Pin").
std::string TypeName(const std::type_info& type);

// Runs a behaviour callback; an exception is logged, never let through to the frame loop.
// A template so the call costs nothing when nothing throws (no std::function to build).
void LogCallbackException(Behaviour* b, const char* what, std::exception_ptr ex);
template <class F>
void SafeCall(Behaviour* b, const char* what, F&& fn) {
    try {
        fn();
    } catch (...) {
        LogCallbackException(b, what, std::current_exception());
    }
}

class World {
public:
    static World& Get();

    Node* CreateNode(std::string name, Node* parent, Scene* scene);
    void AttachBehaviour(Node* node, std::unique_ptr<Behaviour> b, unsigned char phases);
    void SetBehaviourEnabled(Behaviour* b, bool enabled);
    void ActivationChanged(Node* node, bool nowActive);
    // Brings the node's cached activeInHierarchy, and its subtree's, up to date.
    void RefreshActive(Node* n);
    void SetParent(Node* node, Node* parent, bool worldPositionStays);
    void MoveToScene(Node* node, Scene* scene);

    void RequestDestroy(Node* node, float delay);
    void RequestDestroy(Behaviour* b, float delay);
    void ProcessDestroys();
    void DestroyNodeNow(Node* node);
    void DestroySceneNodes(Scene* scene);

    void BeginAwakeBatch() { ++awakeBatchDepth_; }
    void EndAwakeBatch();

    void RunStarts();
    // phase: one detail::PhaseBit; method: that phase's callback.
    void ForEachStarted(unsigned char phase, void (Behaviour::*method)(), const char* what);
    void Broadcast(const std::function<void(Behaviour*)>& fn);

    Scene* ActiveScene();
    Scene* DdolScene();
    Scene* NewActiveScene(const std::string& name);

    std::vector<Node*> NodesInOrder() const;
    const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }
    void Compact();
    void Reset();

    bool inFrame = false;

private:
    void Wake(Behaviour* b);
    void Enable(Behaviour* b);
    void Disable(Behaviour* b);
    void DestroyBehaviourNow(Behaviour* b);
    void CollectSubtree(Node* n, std::vector<Node*>& out);
    void MarkDestroying(Behaviour* b);
    // Puts the behaviour into the walk list or takes it out, as its state says.
    void RefreshWalk(Behaviour* b);

    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<Behaviour*> behaviours_;
    // Per phase (FixedUpdate, Update, LateUpdate): the behaviours that override
    // its callback and are started, enabled, active in the hierarchy and not
    // being destroyed; kept in registry order as those change, so a frame's
    // walk never searches.
    std::vector<Behaviour*> walks_[3];
    uint64_t walkChanges_ = 0;
    size_t deadNodes_ = 0, deadBehaviours_ = 0;
    std::vector<ObjectRef<Behaviour>> pendingStart_;
    std::vector<ObjectRef<Behaviour>> pendingAwake_;
    int awakeBatchDepth_ = 0;
    std::vector<ObjectRef<Node>> destroyNodes_;
    std::vector<ObjectRef<Behaviour>> destroyBehaviours_;
    struct Delayed {
        double due;
        ObjectRef<Node> node;
        ObjectRef<Behaviour> behaviour;
    };
    std::vector<Delayed> delayed_;
    bool destroying_ = false;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> ddol_;
    std::vector<std::unique_ptr<Scene>> unloaded_;  // kept so stale Scene pointers stay readable
};

}  // namespace plexo::engine
