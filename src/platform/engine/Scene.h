#pragma once
// Scenes: named builders registered by the composition root create every
// object of a scene from code. Loading a scene unloads the previous one
// (except nodes kept with DontDestroyOnLoad). A load happens in the late phase
// of the current frame (of the next one when none is running), so the code that
// asked for it is never destroyed under its own feet; BootHooks::RunAll (and
// top-level code with FlushPendingLoad) performs it at once.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plexo::engine {

class Node;

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    // Top-level nodes of this scene, in creation order.
    std::vector<Node*> GetRootNodes() const;
    Node* CreateNode(std::string name, Node* parent = nullptr);

private:
    friend class World;
    friend class SceneManager;
    std::string name_;
    bool loaded_ = true;
};

// Progress of a background scene load. Progress stops at 0.9 while activation
// is held (allowSceneActivation false), as on the phone.
class AsyncOperation {
public:
    bool allowSceneActivation = true;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Called once when the scene is active (at once if already done).
    void OnCompleted(std::function<void()> callback);

private:
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
    int framesWaited_ = 0;
    std::string sceneName_;
    std::vector<std::function<void()>> completed_;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    static void RegisterScene(std::string name, Builder builder);
    static bool HasScene(std::string_view name);
    // False (and an error line) for an unknown scene.
    static bool LoadScene(std::string_view name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    // The scene new nodes go to; an empty "Untitled" scene until something is loaded.
    static Scene* GetActiveScene();
    static Scene* DontDestroyOnLoadScene();
    static std::vector<Scene*> LoadedScenes();  // active scene, then the kept-nodes scene

    // Performs a pending LoadScene now. Only for top-level code (boot, tests), never from a callback.
    static void FlushPendingLoad();
    // Called by the engine in the late phase.
    static void ProcessPending();
    static void Reset();
    // Forgets the registered builders too (tests).
    static void ClearRegistrations();
};

}  // namespace plexo::engine
