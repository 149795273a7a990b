#include "platform/engine/Clock.h"

#include <chrono>
#include <ctime>


namespace plexo::engine {

namespace {
struct ClockState {
    bool isVirtual = false;
    DateTime virtualUtc;
    double offsetSeconds = 0;  // system mode only
    std::optional<int64_t> zoneOverride;
};
ClockState& C() {
    static ClockState c;
    return c;
}

DateTime SystemUtc() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    int64_t ticks100 = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return DateTime(DateTime::kUnixEpochTicks + ticks100, DateTimeKind::Utc);
}
}  // namespace

DateTime Clock::UtcNow() {
    auto& c = C();
    if (c.isVirtual) return c.virtualUtc;
    return SystemUtc().AddSeconds(c.offsetSeconds);
}

DateTime Clock::Now() { return UtcNow().ToLocalTime(); }

void Clock::AddSeconds(double seconds) {
    auto& c = C();
    if (c.isVirtual)
        c.virtualUtc = c.virtualUtc.AddSeconds(seconds);
    else
        c.offsetSeconds += seconds;
}

void Clock::SetNow(const DateTime& instant) {
    auto& c = C();
    DateTime utc = instant.ToUniversalTime();
    if (c.isVirtual)
        c.virtualUtc = utc;
    else
        c.offsetSeconds = utc.SecondsSince(SystemUtc());
}

void Clock::UseVirtual(std::optional<DateTime> startUtc) {
    DateTime start = startUtc ? startUtc->ToUniversalTime() : UtcNow();
    C().isVirtual = true;
    C().virtualUtc = start;
}

void Clock::UseSystem() {
    C().isVirtual = false;
    C().offsetSeconds = 0;
}

bool Clock::IsVirtual() { return C().isVirtual; }

void Clock::Advance(double realSeconds) {
    if (C().isVirtual && realSeconds > 0) C().virtualUtc = C().virtualUtc.AddSeconds(realSeconds);
}

int64_t Clock::LocalOffsetSeconds(const DateTime& utc) {
    if (C().zoneOverride) return *C().zoneOverride;
    double unix = static_cast<double>(utc.Ticks() - DateTime::kUnixEpochTicks) / 1e7;
    // Outside time_t's comfortable range use the offset of now.
    if (unix < -2e10 || unix > 2e10) unix = 0;
    std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

void Clock::SetLocalOffsetOverride(std::optional<int64_t> seconds) { C().zoneOverride = seconds; }

void Clock::Reset() { C() = ClockState{}; }

}  // namespace plexo::engine
