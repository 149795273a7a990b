#pragma once
// The saved time-stamp form: bit 63 set (taken from local time) and the UTC
// instant in the low 62 bits, as 100-ns ticks since 0001-01-01 00:00:00.
// Stored values are therefore negative numbers.
#include <cstdint>

namespace plexo {

struct BinaryTime {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    static constexpr uint64_t kLocalFlag = uint64_t{1} << 63;
    static constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;

    // From a UTC instant in seconds since 1970 (fractions kept to the tick).
    static int64_t FromUnixSeconds(double unixSeconds);
    // The UTC instant back in seconds since 1970. 0 (never stamped) gives 0.
    static double ToUnixSeconds(int64_t binary);
    // The instant's ticks since year 1, UTC.
    static int64_t UtcTicks(int64_t binary) { return static_cast<int64_t>(static_cast<uint64_t>(binary) & kTicksMask); }
};

}  // namespace plexo
