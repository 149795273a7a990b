#include "game/Routine.h"

#include <algorithm>

#include "game/GameObject.h"

namespace plexo {
namespace {

struct Entry {
    RoutineId id;
    const GameObject* owner;
    std::coroutine_handle<Routine::promise_type> h;
    bool alive;
};

std::vector<Entry>& All() {
    static std::vector<Entry> all;
    return all;
}
RoutineId lastId = 0;
bool ticking = false;
// The routine being resumed right now: stopping it from inside must wait
// until it has suspended again.
std::coroutine_handle<Routine::promise_type> current;
bool destroyCurrent = false;

// Waits end within a hair of their length, so 18 frames of 1/60 s end a
// 0.3 s wait on the 18th frame, as a player would expect.
constexpr float kWaitSlack = 1e-5f;

void Kill(Entry& e) {
    if (!e.alive) return;
    e.alive = false;
    if (e.h && e.h == current) {
        destroyCurrent = true;
    } else if (e.h) {
        e.h.destroy();
    }
    e.h = {};
}

void Compact() {
    if (ticking || current) return;
    std::erase_if(All(), [](const Entry& e) { return !e.alive; });
}

// Resumes the entry at index; the list may grow meanwhile, so the entry is
// found again by index afterwards.
void Resume(std::size_t index) {
    auto h = All()[index].h;
    auto saved = current;
    bool savedDestroy = destroyCurrent;
    current = h;
    destroyCurrent = false;
    h.resume();
    bool destroy = destroyCurrent;
    current = saved;
    destroyCurrent = savedDestroy;
    Entry& e = All()[index];
    if (destroy) {
        h.destroy();
        e.h = {};
        e.alive = false;
    } else if (e.alive && h.done()) {
        Kill(e);
    }
}

}  // namespace

RoutineId Routines::Start(const GameObject* owner, Routine r) {
    auto h = r.Release();
    if (!h) return 0;
    RoutineId id = ++lastId;
    All().push_back({id, owner, h, true});
    std::size_t index = All().size() - 1;
    Resume(index);
    return id;
}

void Routines::Stop(RoutineId id) {
    for (auto& e : All())
        if (e.id == id) Kill(e);
    Compact();
}

void Routines::StopAll(const GameObject* owner) {
    for (auto& e : All())
        if (e.owner == owner) Kill(e);
    Compact();
}

bool Routines::IsRunning(RoutineId id) {
    return std::any_of(All().begin(), All().end(), [id](const Entry& e) { return e.alive && e.id == id; });
}

void Routines::Tick(float dt) {
    ticking = true;
    // Routines started during this tick already ran their first step.
    const std::size_t n = All().size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = All()[i];
        if (!e.alive) continue;
        if (e.owner && !e.owner->activeInHierarchy()) {
            Kill(All()[i]);
            continue;
        }
        auto& p = e.h.promise();
        if (p.waitLeft >= 0.0f) {
            p.waitLeft -= dt;
            if (p.waitLeft > kWaitSlack) continue;
        }
        p.waitLeft = 0.0f;
        Resume(i);
    }
    ticking = false;
    Compact();
}

std::size_t Routines::Count() {
    return static_cast<std::size_t>(std::count_if(All().begin(), All().end(), [](const Entry& e) { return e.alive; }));
}

void Routines::Reset() {
    for (auto& e : All()) Kill(e);
    All().clear();
}

}  // namespace plexo
