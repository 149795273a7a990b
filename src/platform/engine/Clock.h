#pragma once
// The wall clock the game sees. By default the system clock; tests and
// plexo-sim move it (AddSeconds), set it (SetNow) or run it virtually, where
// it advances only with the engine's real frame time (Engine::Tick), so a
// script that runs faster than real time still sees its waits on the clock.
// The local offset comes from the machine's zone (TZ) unless overridden.
#include <cstdint>
#include <optional>

#include "platform/engine/DateTime.h"

namespace plexo::engine {

class Clock {
public:
    static DateTime UtcNow();
    static DateTime Now();  // local kind

    // Shifts the clock by this many seconds (both modes).
    static void AddSeconds(double seconds);
    // From now on the clock reads this instant (and runs on from it).
    static void SetNow(const DateTime& instant);

    // Virtual mode: starts at `startUtc` (the system time when not given) and advances with Advance().
    static void UseVirtual(std::optional<DateTime> startUtc = std::nullopt);
    static void UseSystem();
    static bool IsVirtual();
    // Called by the engine with each frame's real delta; moves the virtual clock only.
    static void Advance(double realSeconds);

    // Offset of local time from UTC at a UTC instant, in seconds (east positive).
    static int64_t LocalOffsetSeconds(const DateTime& utc);
    // Fixes the local offset (tests); nullopt goes back to the machine's zone.
    static void SetLocalOffsetOverride(std::optional<int64_t> seconds);

    // System clock, offset 0, zone from the machine (tests). The clock is the
    // world's, not the game's: ResetRegistry::ResetAll leaves it as it is, so a
    // restarted game sees time run on.
    static void Reset();
};

}  // namespace plexo::engine
