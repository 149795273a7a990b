#pragma once
// Timed steps of the service units ("wait one second, then show"). The host
// advances it once per frame; real-time waits ignore the time scale, game-time
// waits follow it. Owners cancel their own steps by id.
#include <cstdint>
#include <functional>

namespace plexo {

class ServiceTimer {
public:
    using Id = std::uint64_t;

    // Runs `action` once after `seconds`.
    static Id After(double seconds, std::function<void()> action, bool realTime = true);
    // Runs `action` after `first` seconds, then every `interval` seconds.
    static Id Every(double first, double interval, std::function<void()> action, bool realTime = false);
    static void Cancel(Id id);
    static bool IsScheduled(Id id);

    // One frame: `realDelta` seconds of wall time, `gameDelta` of game time.
    static void Tick(double realDelta, double gameDelta);
    static void Clear();
};

}  // namespace plexo
