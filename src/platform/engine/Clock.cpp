/*
 * Gives the game its time from one of two sources: the system clock plus an offset, or a virtual
 * base plus elapsed seconds. AddSeconds, SetNow and Advance change whichever state the current
 * mode reads, and Now() applies the local zone to the same UTC instant.
 */
#include "platform/engine/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>


namespace plexo::engine {

namespace {
struct ClockState {
    bool isVirtual = false;
    DateTime virtualBase;
    double virtualElapsed = 0;  // seconds since virtualBase, kept apart so frames add up without rounding
    double offsetSeconds = 0;  // system mode only
    std::optional<int64_t> zoneOverride;
};
ClockState& C() {
    static ClockState c;
    return c;
}

DateTime SystemUtc() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    // DateTime counts in ticks of 100 nanoseconds.
    int64_t ticks100 = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return DateTime(DateTime::kUnixEpochTicks + ticks100, DateTimeKind::Utc);
}
}  // namespace

DateTime Clock::UtcNow() {
    auto& c = C();
    if (c.isVirtual) return c.virtualBase.AddSeconds(c.virtualElapsed);
    return SystemUtc().AddSeconds(c.offsetSeconds);
}

DateTime Clock::Now() { return UtcNow().ToLocalTime(); }

void Clock::AddSeconds(double seconds) {
    // A NaN or infinity added once would stay in the running sum for good.
    if (!std::isfinite(seconds)) return;
    auto& c = C();
    if (c.isVirtual)
        c.virtualElapsed += seconds;
    else
        c.offsetSeconds += seconds;
}

void Clock::SetNow(const DateTime& instant) {
    auto& c = C();
    DateTime utc = instant.ToUniversalTime();
    if (c.isVirtual) {
        c.virtualBase = utc;
        // Time already elapsed belongs to the old base and would otherwise be added to the new
        // instant.
        c.virtualElapsed = 0;
    }
    else
        c.offsetSeconds = utc.SecondsSince(SystemUtc());
}

void Clock::UseVirtual(std::optional<DateTime> startUtc) {
    // Read before the mode changes, so a shifted clock carries its current time into virtual mode.
    DateTime start = startUtc ? startUtc->ToUniversalTime() : UtcNow();
    if (!startUtc) start = start.AddTicks(-(start.Ticks() % DateTime::kTicksPerSecond));  // whole seconds read better
    C().isVirtual = true;
    C().virtualBase = start;
    C().virtualElapsed = 0;
}

void Clock::UseSystem() {
    C().isVirtual = false;
    // Earlier shifts are dropped here, so the clock returns to the plain system time.
    C().offsetSeconds = 0;
}

bool Clock::IsVirtual() { return C().isVirtual; }

void Clock::Advance(double realSeconds) {
    // Zero and negative deltas are ignored, so frames cannot turn the virtual clock back.
    if (C().isVirtual && realSeconds > 0) C().virtualElapsed += realSeconds;
}

int64_t Clock::LocalOffsetSeconds(const DateTime& utc) {
    if (C().zoneOverride) return *C().zoneOverride;
    double unix = static_cast<double>(utc.Ticks() - DateTime::kUnixEpochTicks) / 1e7;
    // Outside time_t's comfortable range use the offset of now.
    if (unix < -2e10 || unix > 2e10) unix = 0;
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    // Taken for the given instant, so it includes daylight saving where that applies.
    return tm.tm_gmtoff;
}

void Clock::SetLocalOffsetOverride(std::optional<int64_t> seconds) { C().zoneOverride = seconds; }

// Also clears the zone override, which UseSystem leaves in place.
void Clock::Reset() { C() = ClockState{}; }

}  // namespace plexo::engine
