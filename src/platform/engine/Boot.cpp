/*
 * Keeps a list of boot hooks keyed by name and runs them in ascending order, then settles the
 * scene load and destroys they requested.
 */
#include "platform/engine/Boot.h"

#include "platform/engine/Internal.h"
#include "platform/engine/Scene.h"

#include <algorithm>
#include <vector>

namespace plexo::engine {

namespace {
struct Entry {
    std::string name;
    BootHooks::Hook hook;
    int order;
};
std::vector<Entry>& Hooks() {
    // Built on first use, so registrations made during static initialisation in other files find
    // it ready.
    static std::vector<Entry> h;
    return h;
}
}  // namespace

void BootHooks::Register(std::string name, Hook hook, int order) {
    auto& h = Hooks();
    for (auto& e : h)
        if (e.name == name) {
            // Registering a name again replaces its hook instead of running both.
            e.hook = std::move(hook);
            e.order = order;
            return;
        }
    h.push_back({std::move(name), std::move(hook), order});
}

int BootHooks::RunAll(const BootOptions& options) {
    // Sorts a copy: a hook may register others without disturbing this loop. Equal orders keep
    // registration order.
    auto h = Hooks();
    std::stable_sort(h.begin(), h.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    int n = 0;
    for (auto& e : h)
        if (e.hook) {
            e.hook(options);
            ++n;
        }
    // The first scene exists before the first frame, and nodes the boot dropped are gone.
    SceneManager::FlushPendingLoad();
    World::Get().ProcessDestroys();
    return n;
}

int BootHooks::Count() { return static_cast<int>(Hooks().size()); }

}  // namespace plexo::engine
