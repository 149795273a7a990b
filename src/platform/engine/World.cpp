/*
 * Holds the nodes, behaviours and scenes of the running game and calls the behaviours' life-cycle
 * callbacks. The world owns nodes in a flat list, each node owns its behaviours, and a registry of
 * raw pointers keeps the behaviours in the order they were added. A behaviour is woken, enabled
 * and started in that order, and only then enters the sorted walk lists that the per-frame calls
 * use. Destroys are asked for first and carried out later by ProcessDestroys, which leaves null
 * slots in both lists until Compact closes them.
 */
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "platform/engine/Internal.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Routine.h"

namespace plexo::engine {

// The demangler returns a malloc'd buffer, or null on failure, when the raw type name is used
// instead. Freeing null is allowed, so both cases share the call below.
std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : type.name();
    std::free(name);
    return out;
}

// Rethrowing is how the type behind an exception_ptr is found, so that the message of a standard
// exception can be logged.
void LogCallbackException(Behaviour* b, const char* what, std::exception_ptr ex) {
    try {
        std::rethrow_exception(ex);
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + TypeName(typeid(*b)) + "::" + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + TypeName(typeid(*b)) + "::" + what);
    }
}

World& World::Get() {
    static World world;
    return world;
}

Node* World::CreateNode(std::string name, Node* parent, Scene* scene) {
    std::unique_ptr<Node> owned(new Node(std::move(name)));
    Node* n = owned.get();
    n->worldIndex_ = nodes_.size();
    // The parent's scene wins over the scene passed in, which keeps a tree within one scene.
    n->scene_ = parent ? parent->scene_ : (scene ? scene : ActiveScene());
    nodes_.push_back(std::move(owned));
    if (parent) {
        n->parent_ = parent;
        parent->children_.push_back(n);
        n->activeInHierarchy_ = parent->activeInHierarchy_;
    }
    return n;
}

// The behaviour is registered before any callback, so Awake can already use its node. On an
// inactive node nothing is called yet; ActivationChanged wakes it when the node turns active.
void World::AttachBehaviour(Node* node, std::unique_ptr<Behaviour> owned, unsigned char phases) {
    Behaviour* b = owned.get();
    b->node_ = node;
    b->phases_ = phases;
    b->registryIndex_ = behaviours_.size();
    behaviours_.push_back(b);
    node->behaviours_.push_back(std::move(owned));
    if (!node->activeInHierarchy() || node->isDestroying()) return;
    if (awakeBatchDepth_ > 0) {
        pendingAwake_.emplace_back(b);
        return;
    }
    Wake(b);
    // Awake may have disabled the behaviour or deactivated its node, so both are checked again.
    if (b->enabled_ && node->activeInHierarchy()) Enable(b);
}

void World::Wake(Behaviour* b) {
    if (b->awoken_) return;
    // Set before the call, so an Awake that toggles its own node does not get woken twice.
    b->awoken_ = true;
    SafeCall(b, "Awake", [b] { b->Awake(); });
}

// The enabledCalled_ flag pairs the callbacks: no second OnEnable comes without an OnDisable
// between. A behaviour switched off and on before its Start is queued twice, and RunStarts skips
// the repeat.
void World::Enable(Behaviour* b) {
    if (b->enabledCalled_) return;
    b->enabledCalled_ = true;
    if (!b->started_) pendingStart_.emplace_back(b);
    SafeCall(b, "OnEnable", [b] { b->OnEnable(); });
}

void World::Disable(Behaviour* b) {
    if (!b->enabledCalled_) return;
    b->enabledCalled_ = false;
    SafeCall(b, "OnDisable", [b] { b->OnDisable(); });
}

void World::SetBehaviourEnabled(Behaviour* b, bool enabled) {
    if (b->enabled_ == enabled) return;
    b->enabled_ = enabled;
    RefreshWalk(b);
    // A behaviour not yet awake, or on an inactive node, only has its flag changed; the flag is
    // read when it wakes or its node turns active.
    if (!b->node_ || !b->node_->activeInHierarchy() || !b->awoken_) return;
    if (enabled)
        Enable(b);
    else
        Disable(b);
}

// Runs the callbacks for a change that activeInHierarchy already shows, so the flags must be
// refreshed first. Own behaviours go before children.
void World::ActivationChanged(Node* n, bool nowActive) {
    // Behaviours may change activation again from their callbacks; stop as soon
    // as this node no longer has the state we are propagating.
    std::vector<ObjectRef<Behaviour>> list;
    list.reserve(n->behaviours_.size());
    // Weak references to a snapshot, because callbacks may add, move or free behaviours while this
    // loop runs.
    for (auto& b : n->behaviours_) list.emplace_back(b.get());
    for (auto& ref : list) {
        Behaviour* b = ref.Get();
        if (!b || b->node_ != n) continue;
        if (n->activeInHierarchy() != nowActive) return;
        if (nowActive) {
            if (!b->awoken_) {
                if (awakeBatchDepth_ > 0) {
                    pendingAwake_.emplace_back(b);
                    continue;
                }
                Wake(b);
                if (!ref.Get()) continue;
            }
            if (b->enabled_ && n->activeInHierarchy()) Enable(b);
        } else {
            Disable(b);
            // Routines stop when the node turns inactive; disabling just the behaviour leaves them
            // running.
            Routines::StopAll(b);
        }
    }
    std::vector<ObjectRef<Node>> kids(n->children_.begin(), n->children_.end());
    for (auto& ref : kids) {
        Node* c = ref.Get();
        // A child that is switched off itself was inactive before and after, so its branch has
        // nothing to report. One moved elsewhere by a callback is skipped too.
        if (!c || c->parent_ != n || !c->activeSelf_) continue;
        if (n->activeInHierarchy() != nowActive) return;
        ActivationChanged(c, nowActive);
    }
}

void World::EndAwakeBatch() {
    // Batches nest, and only the end of the outermost one wakes the queue: at depth 2 the first
    // end just counts down to 1.
    if (--awakeBatchDepth_ > 0) return;
    // Wake in the order the behaviours were added; more may be added meanwhile.
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        Behaviour* b = pendingAwake_[i].Get();
        if (!b || b->awoken_ || !b->node_ || !b->node_->activeInHierarchy() || b->isDestroying()) continue;
        Wake(b);
        if (pendingAwake_[i].Get() && b->enabled_ && b->node_->activeInHierarchy()) Enable(b);
    }
    pendingAwake_.clear();
}

void World::SetParent(Node* n, Node* parent, bool worldPositionStays) {
    if (parent == n->parent_) return;
    // A parent inside the node's own subtree would close a loop, and the recursive walks over
    // children would never end.
    if (parent && parent->IsChildOf(n)) {
        Log::Error("SetParent: '" + parent->name + "' is inside '" + n->name + "'; the parent is not changed");
        return;
    }
    bool wasActive = n->activeInHierarchy();
    // The world pose has to be read before the links change, since it depends on the old parent.
    Vec3 wp = n->position();
    Quat wr = n->rotation();
    Vec3 ws = n->lossyScale();
    if (n->parent_) std::erase(n->parent_->children_, n);
    n->parent_ = parent;
    if (parent) parent->children_.push_back(n);
    RefreshActive(n);
    if (parent && parent->scene_ != n->scene_) MoveToScene(n, parent->scene_);
    if (worldPositionStays) {
        n->SetPosition(wp);
        n->SetRotation(wr);
        Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5. A parent scale of
        // nearly zero can't be divided by, so the world value is used as it is.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        n->localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    bool isActive = n->activeInHierarchy();
    // Comes last, so the callbacks see the new parent, scene and pose.
    if (wasActive != isActive) ActivationChanged(n, isActive);
}

// Descendants move as well, because a child detached later keeps its own scene pointer.
void World::MoveToScene(Node* n, Scene* scene) {
    n->scene_ = scene;
    for (Node* c : n->children_) MoveToScene(c, scene);
}

// A delayed request only stores a weak reference and a due time; the node counts as live until
// then. An immediate one marks the whole subtree, which hides it from the finds and the frame
// walks, but memory is freed in ProcessDestroys.
void World::RequestDestroy(Node* node, float delay) {
    if (!node || node->destroying_) return;
    if (delay > 0) {
        delayed_.push_back({TimeMut().time + delay, ObjectRef<Node>(node), {}});
        return;
    }
    std::vector<Node*> sub;
    CollectSubtree(node, sub);
    for (Node* n : sub) {
        n->destroying_ = true;
        for (auto& b : n->behaviours_) MarkDestroying(b.get());
    }
    destroyNodes_.emplace_back(node);
}

void World::RequestDestroy(Behaviour* b, float delay) {
    if (!b || b->destroying_) return;
    if (delay > 0) {
        delayed_.push_back({TimeMut().time + delay, {}, ObjectRef<Behaviour>(b)});
        return;
    }
    MarkDestroying(b);
    destroyBehaviours_.emplace_back(b);
}

void World::ProcessDestroys() {
    // A call made from a callback during the pass returns here; the loop of the outer call picks
    // up what was queued.
    if (destroying_) return;
    destroying_ = true;
    double now = TimeMut().time;
    for (size_t i = 0; i < delayed_.size();) {
        if (delayed_[i].due <= now + 1e-9) {
            // Copied out before the erase. The index stays put, because the next entry slides into
            // this slot.
            Delayed d = delayed_[i];
            delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
            destroying_ = false;
            if (Node* n = d.node.Get()) RequestDestroy(n, 0);
            if (Behaviour* b = d.behaviour.Get()) RequestDestroy(b, 0);
            destroying_ = true;
        } else {
            ++i;
        }
    }
    // OnDestroy may ask for more destroys; they are handled in the same pass.
    while (!destroyNodes_.empty() || !destroyBehaviours_.empty()) {
        // The batch is moved out so that callbacks can fill the queue anew. Its weak references
        // turn null for a node already freed along with its parent.
        auto nodes = std::move(destroyNodes_);
        destroyNodes_.clear();
        for (auto& ref : nodes)
            if (Node* n = ref.Get()) DestroyNodeNow(n);
        auto behs = std::move(destroyBehaviours_);
        destroyBehaviours_.clear();
        for (auto& ref : behs)
            if (Behaviour* b = ref.Get()) DestroyBehaviourNow(b);
    }
    destroying_ = false;
    Compact();
}

void World::MarkDestroying(Behaviour* b) {
    b->destroying_ = true;
    RefreshWalk(b);
}

// Updates flags and walk lists but calls no callbacks; SetParent runs ActivationChanged afterwards
// for those. A node is active when it is switched on itself and its parent, if it has one, is
// active.
void World::RefreshActive(Node* n) {
    const bool now = n->activeSelf_ && (!n->parent_ || n->parent_->activeInHierarchy_);
    if (now == n->activeInHierarchy_) return;  // then the subtree is right too
    n->activeInHierarchy_ = now;
    for (auto& b : n->behaviours_) RefreshWalk(b.get());
    for (Node* c : n->children_) RefreshActive(c);
}

// Brings a behaviour's place in the three walk lists in line with its state; whatever changes that
// state has to call this. If want is 5 and inWalks_ is 1, only the list for bit 2 changes.
void World::RefreshWalk(Behaviour* b) {
    const bool live = b->started_ && b->enabled_ && !b->destroying_ && b->node_ && b->node_->activeInHierarchy_;
    const unsigned char want = live ? b->phases_ : 0;
    if (want == b->inWalks_) return;
    // Tells a ForEachStarted in progress that its position may be out of date.
    ++walkChanges_;
    for (int k = 0; k < 3; ++k) {
        const unsigned char bit = static_cast<unsigned char>(1u << k);
        if ((want & bit) == (b->inWalks_ & bit)) continue;
        auto& walk = walks_[k];
        // The binary search relies on the lists being sorted by registry index, which also makes
        // callbacks run in the order behaviours were added.
        auto it = std::lower_bound(walk.begin(), walk.end(), b->registryIndex_,
                                   [](const Behaviour* x, size_t index) { return x->registryIndex_ < index; });
        if (want & bit)
            walk.insert(it, b);
        else if (it != walk.end() && *it == b)
            walk.erase(it);
    }
    b->inWalks_ = want;
}

void World::CollectSubtree(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (Node* c : n->children_) CollectSubtree(c, out);
}

void World::DestroyNodeNow(Node* node) {
    std::vector<Node*> sub;
    CollectSubtree(node, sub);
    // Marked again here because DestroySceneNodes marks just the roots, and Reset queues nodes
    // without marking them.
    for (Node* n : sub) {
        n->destroying_ = true;
        for (auto& b : n->behaviours_) MarkDestroying(b.get());
    }
    // Disable, then OnDestroy, then free; children's references stay valid until every OnDestroy ran.
    // By index: a callback may add behaviours to a node on its way out.
    for (Node* n : sub)
        for (size_t i = 0; i < n->behaviours_.size(); ++i) {
            Behaviour* b = n->behaviours_[i].get();
            // A behaviour added by a callback after the loop above isn't marked yet.
            MarkDestroying(b);
            Disable(b);
            Routines::StopAll(b);
        }
    for (Node* n : sub)
        for (size_t i = 0; i < n->behaviours_.size(); ++i) {
            Behaviour* raw = n->behaviours_[i].get();
            // A behaviour that was never awake gets no OnDestroy.
            if (raw->awoken_) SafeCall(raw, "OnDestroy", [raw] { raw->OnDestroy(); });
        }
    // Unlinked from a parent that may live on and would otherwise keep a dangling child pointer.
    if (node->parent_) std::erase(node->parent_->children_, node);
    node->parent_ = nullptr;
    for (Node* n : sub) {
        for (auto& b : n->behaviours_) {
            // The slot is emptied and not erased, so the registry indexes of the other behaviours
            // still hold.
            behaviours_[b->registryIndex_] = nullptr;
            ++deadBehaviours_;
        }
        // Children are freed from the flat list, not through the parent.
        n->children_.clear();
    }
    for (Node* n : sub) {
        size_t idx = n->worldIndex_;
        nodes_[idx].reset();
        ++deadNodes_;
    }
}

void World::DestroyBehaviourNow(Behaviour* b) {
    Node* n = b->node_;
    Disable(b);
    Routines::StopAll(b);
    if (b->awoken_) SafeCall(b, "OnDestroy", [b] { b->OnDestroy(); });
    behaviours_[b->registryIndex_] = nullptr;
    ++deadBehaviours_;
    auto it = std::find_if(n->behaviours_.begin(), n->behaviours_.end(), [b](auto& p) { return p.get() == b; });
    // Frees the behaviour, so nothing may use b after this.
    if (it != n->behaviours_.end()) n->behaviours_.erase(it);
}

void World::DestroySceneNodes(Scene* scene) {
    // Roots are enough, since children are destroyed with them; a node under a root of another
    // scene stays.
    std::vector<Node*> roots;
    for (auto& n : nodes_)
        if (n && n->scene_ == scene && !n->parent_) roots.push_back(n.get());
    for (Node* n : roots) {
        n->destroying_ = true;
        destroyNodes_.emplace_back(n);
    }
    ProcessDestroys();
}

void World::RunStarts() {
    // Starts may enable more behaviours; those start in the same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i].Get();
        // A behaviour turned off before its Start is dropped here, and its next Enable queues it
        // again.
        if (!b || b->started_ || b->isDestroying() || !b->isActiveAndEnabled()) continue;
        // Set before Start, so the behaviour joins its walk lists even if Start throws.
        b->started_ = true;
        RefreshWalk(b);
        SafeCall(b, "Start", [b] { b->Start(); });
    }
    pendingStart_.clear();
}

void World::ForEachStarted(unsigned char phase, void (Behaviour::*method)(), const char* what) {
    // Each behaviour is visited if it is still in the list when the walk reaches
    // its place: one taken out by an earlier callback is skipped, one put back
    // further on is visited. Behaviours added during the walk are not (they
    // start next frame). Registry indexes do not move during a frame.
    const size_t limit = behaviours_.size();
    auto& walk = walks_[phase == detail::kFixedUpdatePhase ? 0 : phase == detail::kUpdatePhase ? 1 : 2];
    for (size_t pos = 0; pos < walk.size();) {
        Behaviour* b = walk[pos];
        // Read before the call, because the callback may take this behaviour out of the list.
        const size_t at = b->registryIndex_;
        if (at >= limit) break;
        const uint64_t changes = walkChanges_;
        SafeCall(b, what, [b, method] { (b->*method)(); });
        if (walkChanges_ == changes) {
            ++pos;
            continue;
        }
        // Finds the first entry after the one just visited. If the behaviour at index 5 removes
        // itself from 3, 5, 8, the walk goes on at 8, with nothing skipped or visited twice.
        pos = static_cast<size_t>(
            std::upper_bound(walk.begin(), walk.end(), at,
                             [](size_t index, const Behaviour* x) { return index < x->registryIndex_; }) -
            walk.begin());
    }
}

// Reaches awake behaviours on active nodes even when they are disabled. Those added by a callback
// lie past the fixed count and are left out.
void World::Broadcast(const std::function<void(Behaviour*)>& fn) {
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->awoken_ || b->isDestroying() || !b->node_->activeInHierarchy()) continue;
        SafeCall(b, "application callback", [b, &fn] { fn(b); });
    }
}

// Creates an empty scene on first use, so callers don't get null.
Scene* World::ActiveScene() {
    if (!active_) NewActiveScene("Untitled");
    return active_.get();
}

Scene* World::DdolScene() {
    if (!ddol_) {
        ddol_ = std::make_unique<Scene>();
        ddol_->name_ = "DontDestroyOnLoad";
    }
    return ddol_.get();
}

Scene* World::NewActiveScene(const std::string& name) {
    if (active_) {
        active_->loaded_ = false;
        // The old Scene object is kept until Reset, so pointers to it stay valid after it is
        // unloaded. Its nodes are not touched here.
        unloaded_.push_back(std::move(active_));
    }
    active_ = std::make_unique<Scene>();
    active_->name_ = name;
    return active_.get();
}

// Returns a snapshot in creation order, so a caller may create nodes while walking it.
std::vector<Node*> World::NodesInOrder() const {
    std::vector<Node*> out;
    out.reserve(nodes_.size());
    for (auto& n : nodes_)
        if (n) out.push_back(n.get());
    return out;
}

// Closes the null slots once there are more than 64 and they fill over half the list: 65 dead of
// 129 qualifies, 65 of 130 does not. Both erases keep the order, so the walk lists stay sorted
// under the new indexes.
void World::Compact() {
    if (destroying_) return;
    if (deadNodes_ > 64 && deadNodes_ * 2 > nodes_.size()) {
        std::erase_if(nodes_, [](auto& p) { return !p; });
        for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->worldIndex_ = i;
        deadNodes_ = 0;
    }
    // Registry indexes must not move during a frame, because ForEachStarted finds its place by
    // them.
    if (!inFrame && deadBehaviours_ > 64 && deadBehaviours_ * 2 > behaviours_.size()) {
        std::erase(behaviours_, nullptr);
        for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->registryIndex_ = i;
        deadBehaviours_ = 0;
    }
}

// Nodes go through the normal destroy pass, so their callbacks still run while the scenes exist;
// the lists, counters and scenes are cleared after that.
void World::Reset() {
    delayed_.clear();
    for (Scene* s : {active_.get(), ddol_.get()})
        if (s) DestroySceneNodes(s);
    // Anything left (nodes of scenes already unloaded) goes too.
    std::vector<Node*> rest;
    for (auto& n : nodes_)
        if (n && !n->parent_) rest.push_back(n.get());
    for (Node* n : rest) {
        destroyNodes_.emplace_back(n);
    }
    ProcessDestroys();
    nodes_.clear();
    behaviours_.clear();
    for (auto& walk : walks_) walk.clear();
    deadNodes_ = deadBehaviours_ = 0;
    pendingStart_.clear();
    pendingAwake_.clear();
    awakeBatchDepth_ = 0;
    active_.reset();
    ddol_.reset();
    unloaded_.clear();
    inFrame = false;
}

// ---------------------------------------------------------------- Object

namespace {
// Not restarted by Reset, so ids from before and after it don't collide. Id 0 is not handed out.
uint64_t g_nextInstanceId = 1;
}

// Weak references watch the life_ token, which expires when the object is destroyed.
Object::Object() : life_(std::make_shared<const int>(0)), instanceId_(g_nextInstanceId++) {}
Object::~Object() = default;

// ---------------------------------------------------------------- Behaviour

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) { World::Get().SetBehaviourEnabled(this, enabled); }

bool Behaviour::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

RoutineHandle Behaviour::StartRoutine(Routine routine) { return Routines::Start(std::move(routine), this); }
void Behaviour::StopRoutine(RoutineHandle handle) { Routines::Stop(handle); }
void Behaviour::StopAllRoutines() { Routines::StopAll(this); }

AwakeBatch::AwakeBatch() { World::Get().BeginAwakeBatch(); }
AwakeBatch::~AwakeBatch() { World::Get().EndAwakeBatch(); }

// ---------------------------------------------------------------- finds

Node* FindByName(std::string_view name) {
    // With several matches the first one created wins; inactive nodes are passed over.
    for (Node* n : World::Get().NodesInOrder())
        if (!n->isDestroying() && n->name == name && n->activeInHierarchy()) return n;
    return nullptr;
}

Node* FindWithTag(std::string_view tag) {
    for (Node* n : World::Get().NodesInOrder())
        if (!n->isDestroying() && n->tag == tag && n->activeInHierarchy()) return n;
    return nullptr;
}

namespace detail {
Behaviour* FindFirstActiveOfType(const std::type_info& type) {
    // Matches the exact type, so a behaviour of a derived class is not found. The node must be
    // active, but the behaviour may be disabled.
    for (Behaviour* b : World::Get().Behaviours())
        if (b && !b->isDestroying() && typeid(*b) == type && b->node()->activeInHierarchy()) return b;
    return nullptr;
}
std::vector<Behaviour*> AllBehaviours(bool includeInactive) {
    std::vector<Behaviour*> out;
    for (Behaviour* b : World::Get().Behaviours())
        if (b && !b->isDestroying() && (includeInactive || b->isActiveAndEnabled())) out.push_back(b);
    return out;
}
}  // namespace detail

void Destroy(Node* node, float delaySeconds) { World::Get().RequestDestroy(node, delaySeconds); }
void Destroy(Behaviour* behaviour, float delaySeconds) { World::Get().RequestDestroy(behaviour, delaySeconds); }

void DontDestroyOnLoad(Node* node) {
    if (!node) return;
    // The whole tree moves from its root, because DestroySceneNodes picks what to destroy by the
    // scene of the roots.
    World::Get().MoveToScene(node->root(), World::Get().DdolScene());
}

}  // namespace plexo::engine
