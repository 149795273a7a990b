#pragma once
// The service layer's times: the game's wall clock in local time, with the
// minimum date as "never". Elapsed times compare local ticks directly, as the
// placement rules expect, so the minimum date never overflows anything.
#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"

namespace plexo {

class VeyClock {
public:
    static constexpr engine::DateTime MinValue{0, engine::DateTimeKind::Local};

    static engine::DateTime Now() { return engine::Clock::Now(); }
    static double SecondsBetween(const engine::DateTime& from, const engine::DateTime& to) {
        return static_cast<double>(to.Ticks() - from.Ticks()) / static_cast<double>(engine::DateTime::kTicksPerSecond);
    }
    static double SecondsSince(const engine::DateTime& from) { return SecondsBetween(from, Now()); }
};

}  // namespace plexo
