#pragma once
// The game's multicast callbacks are engine events. Add / Remove / HasListeners
// keep the names the first callers were written with; new code may use the
// engine's Subscribe(owner, ...) so a subscription ends with its owner.
#include <cstdint>
#include <utility>

#include "platform/engine/Event.h"

namespace plexo {

template <typename... Args>
class Event : public engine::Event<Args...> {
public:
    using Handler = typename engine::Event<Args...>::Callback;
    using Id = std::uint64_t;

    Id Add(Handler h) { return this->Subscribe(std::move(h)); }
    void Remove(Id id) { this->Unsubscribe(id); }
    bool HasListeners() const { return this->Count() > 0; }
};

}  // namespace plexo
