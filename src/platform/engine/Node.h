#pragma once
// A scene object: name, tag, layer, active flag, parent and children, a local
// transform and the behaviours attached to it. Nodes are created in a Scene
// (Node::Create puts them in the parent's scene, or the active one) and owned
// by the engine; Destroy() takes effect in the frame's late phase.
//
// Space: left-handed, y up, x right, z forward; Euler angles in degrees,
// applied z, then x, then y. World values are computed from the parent chain
// on demand, so setting a local field is always immediately visible. The world
// position and rotation are remembered per node and reused while the local
// fields of the node and of every parent are bit for bit unchanged, so reading
// them again costs a few compares per level instead of the arithmetic (the
// values are exactly the ones the arithmetic gives). Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace plexo::engine {

class Behaviour;
class Scene;

namespace detail {
// Which of the per-step callbacks a behaviour type overrides: the frame walks
// only visit those (the base ones do nothing). A type that inherits the
// callback from Behaviour names it as a member of Behaviour; anything else
// (its own override, or one the check cannot see) counts as overriding.
enum PhaseBit : unsigned char { kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4, kAllPhases = 7 };
template <class T>
constexpr unsigned char PhasesOf() {
    using Base = void (Behaviour::*)();
    unsigned char p = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Base>; }) p |= kFixedUpdatePhase;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Base>; }) p |= kUpdatePhase;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Base>; }) p |= kLateUpdatePhase;
    return p;
}
}  // namespace detail

class Node : public Object {
public:
    // In `parent`'s scene when given, else in the active scene (created on demand).
    static Node* Create(std::string name, Node* parent = nullptr);
    ~Node() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31, for ray casts

    // Local transform, relative to the parent.
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::One();

    // --- activation
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    // Kept up to date on SetActive and SetParent, so reading it costs nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }

    // --- hierarchy
    Node* parent() const { return parent_; }
    // worldPositionStays keeps the world pose (as far as scale allows); otherwise
    // the local values are kept and the world pose changes.
    void SetParent(Node* parent, bool worldPositionStays = true);
    const std::vector<Node*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Node* GetChild(int index) const;
    // Child by name; "a/b/c" walks down the path.
    Node* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    bool IsChildOf(const Node* ancestor) const;  // true for itself too
    Node* root();
    Scene* scene() const { return scene_; }

    // --- world transform
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    // Both at once, with one look up the parent chain (what rotation() and
    // position() return).
    void WorldPose(Quat& rotation, Vec3& position) const;
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }
    Vec3 lossyScale() const;
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 forward() const { return rotation() * Vec3::Forward(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Conjugate() * world; }
    Vec3 TransformVector(Vec3 local) const;  // with scale, without translation
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }

    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    // Turns by Euler degrees about the node's own axes.
    void Rotate(Vec3 eulerDegrees) { localRotation = localRotation * Quat::Euler(eulerDegrees); }
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());

    // --- behaviours
    template <class T, class... A>
    T* AddBehaviour(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned), detail::PhasesOf<T>());
        return raw;
    }
    // First behaviour of type T or derived from it.
    template <class T>
    T* GetBehaviour() const {
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }
    // Depth first, this node included.
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetBehaviour<T>()) return t;
        for (Node* c : children_)
            if (auto* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetBehaviourInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetBehaviour<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

private:
    friend class World;
    friend class Scene;
    friend class SceneManager;
    explicit Node(std::string name);
    void Attach(std::unique_ptr<Behaviour> behaviour, unsigned char phases);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        for (Node* c : children_) c->CollectInChildren(out, includeInactive);
    }

    // The world pose as last computed, and what it was computed from.
    struct PoseMemo {
        Vec3 localPosition;
        Quat localRotation;
        Vec3 localScale;
        const Node* parent = nullptr;
        uint64_t parentStamp = 0;
        uint64_t stamp = 0;  // new on every change; children key on it
        Vec3 position;
        Quat rotation;
        bool hasPosition = false;
        bool hasRotation = false;
    };
    // Makes memo_ describe the current local fields and parent chain (dropping the pose when they changed).
    void RefreshMemo() const;
    mutable PoseMemo memo_;

    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ of this node and every parent
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<Node*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    size_t worldIndex_ = 0;
};

// Always deferred: the object goes in the late phase of the current frame (or
// of the next frame when none is running), so code that asked for it, even its
// own callbacks, runs to its end safely. Until then isDestroying() is true and
// finds, ray casts and Update skip it. Children go with their parent. A delay
// is in game seconds.
void Destroy(Node* node, float delaySeconds = 0.0f);
void Destroy(Behaviour* behaviour, float delaySeconds = 0.0f);
// Keeps a root node (and its children) across scene loads.
void DontDestroyOnLoad(Node* node);

// First active node with this name across the loaded scenes (creation order).
Node* FindByName(std::string_view name);
Node* FindWithTag(std::string_view tag);

namespace detail {
Behaviour* FindFirstActiveOfType(const std::type_info& type);
std::vector<Behaviour*> AllBehaviours(bool includeInactive);
}  // namespace detail

// First active-and-enabled behaviour whose exact type is T, across loaded scenes
// in creation order (the game's singleton accessors rely on it).
template <class T>
T* FindFirstActive() {
    return static_cast<T*>(detail::FindFirstActiveOfType(typeid(T)));
}
// Every behaviour of type T or derived from it; active and enabled ones only unless includeInactive.
template <class T>
std::vector<T*> FindAll(bool includeInactive = false) {
    std::vector<T*> out;
    for (Behaviour* b : detail::AllBehaviours(includeInactive))
        if (auto* t = dynamic_cast<T*>(b)) out.push_back(t);
    return out;
}

}  // namespace plexo::engine
