#pragma once
// Static multicast callback: subscribers register once and are raised with the
// new value. Raising works on a snapshot, so a handler may subscribe or
// unsubscribe others without disturbing the current round.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace plexo {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Add(Handler h) {
        Id id = ++lastId_;
        handlers_.push_back({id, std::move(h)});
        return id;
    }
    void Remove(Id id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    bool HasListeners() const { return !handlers_.empty(); }
    std::size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

    void Invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& e : snapshot) e.fn(args...);
    }

private:
    struct Entry {
        Id id;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    Id lastId_ = 0;
};

}  // namespace plexo
