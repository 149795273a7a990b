/*
 * Turns the system clock into local time, in ticks of 100 nanoseconds counted from year 1.
 */
#include "services/VeyClock.h"

#include <chrono>
#include <ctime>

namespace plexo {

VeyClock::Ticks VeyClock::SystemNow() {
    using namespace std::chrono;
    // Ticks between 0001-01-01 and 1970-01-01.
    constexpr Ticks kEpochTicks = 621355968000000000LL;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    Ticks utcTicks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    // tm_gmtoff is the offset in seconds at this very moment, daylight saving included: UTC+7 adds
    // 25200 seconds.
    return kEpochTicks + utcTicks + static_cast<Ticks>(local.tm_gmtoff) * TicksPerSecond;
}

}  // namespace plexo
