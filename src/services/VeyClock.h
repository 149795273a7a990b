#pragma once
// The wall clock the service layer reads, as .NET-style ticks (100 ns since
// the start of year 1, local time), so "the minimum date" is simply 0 and an
// elapsed time never overflows. The scene points Now at the game's clock.
#include <cstdint>
#include <functional>

namespace plexo {

class VeyClock {
public:
    using Ticks = std::int64_t;
    static constexpr Ticks MinValue = 0;
    static constexpr Ticks TicksPerSecond = 10'000'000;

    // The machine's local time now.
    static Ticks SystemNow();

    static inline std::function<Ticks()> Source;
    static Ticks Now() { return Source ? Source() : SystemNow(); }
    static double SecondsBetween(Ticks from, Ticks to) {
        return static_cast<double>(to - from) / static_cast<double>(TicksPerSecond);
    }
    static double SecondsSince(Ticks from) { return SecondsBetween(from, Now()); }
};

}  // namespace plexo
