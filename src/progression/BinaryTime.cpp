/*
 * Converts between Unix seconds and the stored stamp by shifting the epoch and packing the flag
 * bit.
 */
#include "progression/BinaryTime.h"

#include <cmath>

namespace plexo {

int64_t BinaryTime::FromUnixSeconds(double unixSeconds) {
    int64_t ticks = kUnixEpochTicks + static_cast<int64_t>(std::llround(unixSeconds * kTicksPerSecond));
    if (ticks < 0) ticks = 0;
    uint64_t bits = (static_cast<uint64_t>(ticks) & kTicksMask) | kLocalFlag;
    return static_cast<int64_t>(bits);
}

double BinaryTime::ToUnixSeconds(int64_t binary) {
    // Without this, 0 would come out as -62,135,596,800, the seconds back to year 1.
    if (binary == 0) return 0.0;
    return static_cast<double>(UtcTicks(binary) - kUnixEpochTicks) / kTicksPerSecond;
}

}  // namespace plexo
