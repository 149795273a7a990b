/*
 * Keeps scene builders by name and replaces the active scene with one that a builder fills in. A
 * load request only notes the name or queues an operation, so the request itself destroys nothing;
 * ProcessPending and FlushPendingLoad carry it out later through DoLoad. The builders, the waiting
 * name and the queued operations sit in one shared state object.
 */
#include <map>

#include "platform/engine/Internal.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Scene.h"

namespace plexo::engine {

namespace {
struct SceneState {
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::string pendingLoad;
    std::vector<std::shared_ptr<AsyncOperation>> async;
};
SceneState& S() {
    static SceneState s;
    return s;
}

// The old scene's nodes are destroyed, with their callbacks, before the new scene is made, so
// OnDestroy still sees the old one as active. A name whose builder is gone leaves the current
// scene as it is.
void DoLoad(const std::string& name) {
    auto it = S().builders.find(name);
    if (it == S().builders.end()) return;
    World& w = World::Get();
    Scene* old = w.ActiveScene();
    w.DestroySceneNodes(old);
    Scene* scene = w.NewActiveScene(name);
    AwakeBatch batch;  // the builder wires every reference before anything wakes
    auto builder = it->second;  // the builder may register scenes itself
    builder(*scene);
}
}  // namespace

std::vector<Node*> Scene::GetRootNodes() const {
    std::vector<Node*> out;
    for (Node* n : World::Get().NodesInOrder())
        if (n->scene() == this && !n->parent() && !n->isDestroying()) out.push_back(n);
    return out;
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    return World::Get().CreateNode(std::move(name), parent, this);
}

// Once the operation is done the callback runs inside this call; until then it is kept for
// ProcessPending to run.
void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (!callback) return;
    if (done_)
        callback();
    else
        completed_.push_back(std::move(callback));
}

void SceneManager::RegisterScene(std::string name, Builder builder) { S().builders[std::move(name)] = std::move(builder); }

bool SceneManager::HasScene(std::string_view name) { return S().builders.find(name) != S().builders.end(); }

bool SceneManager::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return false;
    }
    // A second request before the flush replaces this one, so the last name wins.
    S().pendingLoad = std::string(name);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = std::string(name);
    if (!HasScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        op->done_ = true;
        op->progress_ = 1.0f;
        return op;
    }
    S().async.push_back(op);
    return op;
}

Scene* SceneManager::GetActiveScene() { return World::Get().ActiveScene(); }
Scene* SceneManager::DontDestroyOnLoadScene() { return World::Get().DdolScene(); }
std::vector<Scene*> SceneManager::LoadedScenes() { return {GetActiveScene(), DontDestroyOnLoadScene()}; }

void SceneManager::FlushPendingLoad() {
    auto& s = S();
    if (s.pendingLoad.empty()) return;
    // The name is taken out before the load, so a LoadScene called by a callback during it waits
    // for the next flush.
    std::string name = std::move(s.pendingLoad);
    s.pendingLoad.clear();
    DoLoad(name);
    // Destroys requested while the new scene was built or woken take effect here.
    World::Get().ProcessDestroys();
}

void SceneManager::ProcessPending() {
    auto& s = S();
    FlushPendingLoad();
    // Background loads: "loading" takes a frame, then the scene waits at 0.9 for activation.
    auto ops = s.async;
    // The walk uses a copy because callbacks may queue further loads, which are first counted on
    // the next call. An operation shows 0.5 after its first call and can activate from its second.
    for (auto& op : ops) {
        if (op->done_) continue;
        ++op->framesWaited_;
        if (op->framesWaited_ < 2) {
            op->progress_ = 0.5f;
            continue;
        }
        op->progress_ = 0.9f;
        if (!op->allowSceneActivation) continue;
        DoLoad(op->sceneName_);
        op->progress_ = 1.0f;
        op->done_ = true;
        auto callbacks = std::move(op->completed_);
        op->completed_.clear();
        for (auto& cb : callbacks) cb();
    }
    std::erase_if(s.async, [](auto& op) { return op->done_; });
}

void SceneManager::Reset() {
    S().pendingLoad.clear();
    S().async.clear();
}

void SceneManager::ClearRegistrations() { S().builders.clear(); }

}  // namespace plexo::engine
