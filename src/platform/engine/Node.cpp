/*
 * Implements a scene node's place in the tree and its transform, where the local fields are the
 * truth and world values are derived from them. Creation, attaching behaviours, reparenting and
 * activation changes are handed to the World singleton, while lookups and sibling order work
 * directly on parent_ and children_. World position and rotation are cached in memo_, and
 * RefreshMemo must run before either cached value is read. Setters for world values only convert
 * into the parent's space and write a local field, so the next read notices the change by itself.
 */
#include "platform/engine/Node.h"

#include <bit>
#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Internal.h"

namespace plexo::engine {

Node::Node(std::string n) : name(std::move(n)) {}
Node::~Node() = default;

Node* Node::Create(std::string name, Node* parent) { return World::Get().CreateNode(std::move(name), parent, nullptr); }

void Node::Attach(std::unique_ptr<Behaviour> behaviour, unsigned char phases) {
    World::Get().AttachBehaviour(this, std::move(behaviour), phases);
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before activeSelf_ changes, because the notification below depends on the effective
    // state. Under an inactive parent both reads give false, so toggling the node's own flag
    // notifies nobody.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    World::Get().RefreshActive(this);
    bool now = activeInHierarchy();
    if (was != now) World::Get().ActivationChanged(this, now);
}

void Node::SetParent(Node* parent, bool worldPositionStays) { World::Get().SetParent(this, parent, worldPositionStays); }

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Takes the first child matching each segment and never backtracks to a later sibling of the same
// name. "a/" finds the same node as "a", while "a//b" needs a child with an empty name.
Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (Node* c : cur->children_)
            if (c->name == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // cur still equals this only when the path was empty, which counts as not found.
    return const_cast<Node*>(cur == this ? nullptr : cur);
}

int Node::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    // Removed first, so the index refers to the list without this node: moving A to 1 in [A, B, C]
    // gives [B, A, C].
    std::erase(s, this);
    if (index < 0) index = 0;
    if (index > static_cast<int>(s.size())) index = static_cast<int>(s.size());
    s.insert(s.begin() + index, this);
}
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }
// Any index past the end is clamped there.
void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

namespace {
// Shared by all nodes and incremented before use, so no stamp repeats and 0 can mean "never
// computed" or "no parent".
uint64_t g_poseStamp = 0;

// Comparing bits tells 0.0 from -0.0 and lets a NaN match itself, which == would not.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(Vec3 a, Vec3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }
bool SameBits(Quat a, Quat b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w); }
}  // namespace

void Node::RefreshMemo() const {
    uint64_t parentStamp = 0;
    if (parent_) {
        // The parent goes first, since its stamp may change here; a change at the root thus
        // reaches every level below on the way back.
        parent_->RefreshMemo();
        parentStamp = parent_->memo_.stamp;
    }
    PoseMemo& m = memo_;
    if (m.stamp != 0 && m.parent == parent_ && m.parentStamp == parentStamp && SameBits(m.localPosition, localPosition) &&
        SameBits(m.localRotation, localRotation) && SameBits(m.localScale, localScale))
        return;
    m.localPosition = localPosition;
    m.localRotation = localRotation;
    m.localScale = localScale;
    m.parent = parent_;
    m.parentStamp = parentStamp;
    m.stamp = ++g_poseStamp;
    // Only marks the pose stale; position and rotation are each computed when first asked for.
    m.hasPosition = m.hasRotation = false;
}

Vec3 Node::position() const {
    RefreshMemo();
    if (!memo_.hasPosition) {
        memo_.position = parent_ ? parent_->TransformPoint(localPosition) : localPosition;
        memo_.hasPosition = true;
    }
    return memo_.position;
}
void Node::SetPosition(Vec3 world) { localPosition = parent_ ? parent_->InverseTransformPoint(world) : world; }
Quat Node::rotation() const {
    RefreshMemo();
    if (!memo_.hasRotation) {
        memo_.rotation = parent_ ? (parent_->rotation() * localRotation).Normalized() : localRotation;
        memo_.hasRotation = true;
    }
    return memo_.rotation;
}
void Node::WorldPose(Quat& rotation, Vec3& position) const {
    RefreshMemo();
    if (!memo_.hasRotation) {
        memo_.rotation = parent_ ? (parent_->rotation() * localRotation).Normalized() : localRotation;
        memo_.hasRotation = true;
    }
    if (!memo_.hasPosition) {
        memo_.position = parent_ ? parent_->TransformPoint(localPosition) : localPosition;
        memo_.hasPosition = true;
    }
    rotation = memo_.rotation;
    position = memo_.position;
}
void Node::SetRotation(Quat world) {
    // The conjugate undoes the parent's rotation only if that is of unit length.
    localRotation = (parent_ ? parent_->rotation().Conjugate() * world : world).Normalized();
}
// Multiplies scales axis by axis and ignores rotation, so skew from a rotated child under a
// non-uniform parent is not represented.
Vec3 Node::lossyScale() const { return parent_ ? parent_->lossyScale().Scaled(localScale) : localScale; }

Vec3 Node::TransformPoint(Vec3 p) const {
    Vec3 r = localPosition + localRotation * p.Scaled(localScale);
    return parent_ ? parent_->TransformPoint(r) : r;
}

// Undoes TransformPoint in reverse: outermost ancestor first, then translation, rotation and scale
// at each level.
Vec3 Node::InverseTransformPoint(Vec3 w) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(w) : w;
    Vec3 r = localRotation.Conjugate() * (inParent - localPosition);
    // A scale axis near zero has no inverse, so that coordinate becomes 0 instead of infinity or
    // NaN.
    auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
    return {div(r.x, localScale.x), div(r.y, localScale.y), div(r.z, localScale.z)};
}

Vec3 Node::TransformVector(Vec3 local) const { return TransformPoint(local) - TransformPoint(Vec3::Zero()); }

Mat4 Node::localToWorldMatrix() const {
    Mat4 m = Mat4::TRS(localPosition, localRotation, localScale);
    return parent_ ? parent_->localToWorldMatrix() * m : m;
}

void Node::LookAt(Vec3 worldTarget, Vec3 worldUp) { SetRotation(LookRotation(worldTarget - position(), worldUp)); }

}  // namespace plexo::engine
