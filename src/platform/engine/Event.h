#pragma once
// Multicast callbacks. A subscription made with an owner (a node or a
// behaviour) ends when the owner is destroyed (it is silent from the moment the
// destroy is asked for), so no callback ever reaches
// freed memory; one without an owner lasts until Clear() (statics holding an
// Event clear it from their ResetRegistry entry). Subscribing or unsubscribing
// during Invoke is safe: new subscribers are called from the next Invoke on.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"

namespace plexo::engine {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    uint64_t Subscribe(const Object* owner, Callback callback) {
        Sub s;
        s.id = ++lastId_;
        s.hasOwner = owner != nullptr;
        s.ownerPtr = owner;
        if (owner) s.owner = owner->LifeToken();
        s.callback = std::move(callback);
        subs_.push_back(std::move(s));
        return lastId_;
    }
    uint64_t Subscribe(Callback callback) { return Subscribe(nullptr, std::move(callback)); }
    void Unsubscribe(uint64_t id) {
        for (auto& s : subs_)
            if (s.id == id) s.removed = true;
        Compact();
    }
    void Invoke(Args... args) {
        ++depth_;
        const size_t n = subs_.size();
        for (size_t i = 0; i < n; ++i) {
            if (subs_[i].removed) continue;
            if (subs_[i].hasOwner && subs_[i].owner.expired()) {
                subs_[i].removed = true;
                continue;
            }
            // An owner whose destroy was asked for hears nothing more.
            if (subs_[i].hasOwner && subs_[i].ownerPtr->isDestroying()) continue;
            // Copy: the callback may unsubscribe itself or grow the list.
            Callback cb = subs_[i].callback;
            if (cb) cb(args...);
        }
        --depth_;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }
    // Live subscriptions (owners not yet destroyed).
    size_t Count() const {
        size_t c = 0;
        for (const auto& s : subs_)
            if (!s.removed && !(s.hasOwner && s.owner.expired())) ++c;
        return c;
    }
    void Clear() {
        for (auto& s : subs_) s.removed = true;
        Compact();
    }

private:
    struct Sub {
        uint64_t id = 0;
        bool hasOwner = false;
        bool removed = false;
        std::weak_ptr<const void> owner;
        const Object* ownerPtr = nullptr;  // read only while `owner` has not expired
        Callback callback;
    };
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(subs_, [](const Sub& s) { return s.removed || (s.hasOwner && s.owner.expired()); });
    }
    std::vector<Sub> subs_;
    uint64_t lastId_ = 0;
    int depth_ = 0;
};

}  // namespace plexo::engine
