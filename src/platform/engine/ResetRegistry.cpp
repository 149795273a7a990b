/*
 * Keeps a process-wide list of named reset functions and runs them on request. Registration adds
 * or replaces an entry by name; a reset works through a sorted copy of the list.
 */
#include "platform/engine/ResetRegistry.h"

#include <algorithm>
#include <vector>

namespace plexo::engine {

namespace {
struct Entry {
    std::string name;
    std::function<void()> reset;
    int order;
    size_t seq;
};
// Built on first use, so static Registration objects in other source files can register during
// start-up in whatever order they are initialized.
std::vector<Entry>& Entries() {
    static std::vector<Entry> e;
    return e;
}
bool g_resetting = false;
}  // namespace

void ResetRegistry::Register(std::string name, std::function<void()> reset, int order) {
    // Registering twice under one name replaces the first (a holder re-registering on restart).
    auto& e = Entries();
    for (auto& x : e)
        if (x.name == name) {
            x.reset = std::move(reset);
            x.order = order;
            return;
        }
    e.push_back({std::move(name), std::move(reset), order, e.size()});
}

void ResetRegistry::ResetAll() {
    g_resetting = true;
    // A reset function may call Register; walking a copy keeps this loop's iterators valid.
    auto e = Entries();
    std::stable_sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    for (auto& x : e)
        if (x.reset) x.reset();
    g_resetting = false;
}

bool ResetRegistry::IsResetting() { return g_resetting; }

}  // namespace plexo::engine
