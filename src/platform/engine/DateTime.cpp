/*
 * Converts moments between 100 ns ticks, calendar parts, Unix seconds, the 64-bit saved form and
 * ISO 8601 text. Calendar conversions pass through day numbers relative to 1970, which kEpochDay
 * shifts to the year 1 start of the tick count. Arithmetic saturates at the ends of the supported
 * range, while the text parser refuses moments beyond it. Crossing between local and UTC asks
 * Clock for the offset at a UTC instant, so a Local moment's place in time depends on the zone
 * rules Clock applies. Differences and Unix seconds go through that conversion first.
 */
#include "platform/engine/DateTime.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Clock.h"

namespace plexo::engine {

namespace {
// The top two bits hold the kind and the low 62 the ticks. kMaxTicks is below 2^62, so a valid
// count never touches the kind bits.
constexpr uint64_t kLocalMask = 0x8000000000000000ULL;
constexpr uint64_t kUtcMask = 0x4000000000000000ULL;
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFULL;
constexpr int64_t kTicksCeiling = 0x4000000000000000LL;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end and keeps the month
    // formula free of leap cases.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted first to round down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The fraction gives the days before a month counted from March: 0 for March, 155 / 5 = 31 for
    // April, 308 / 5 = 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + doe - 719468;
}
// Inverse of DaysFromCivil. For z = 0: era = 4, doe = 135080, yoe = 369, doy = 306 and mp = 10,
// which gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 does not run into the next
    // year early.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}
constexpr int64_t kEpochDay = DaysFromCivil(1, 1, 1);  // day 0 of the tick count, relative to 1970

int64_t ClampTicks(int64_t t) { return t < 0 ? 0 : (t > DateTime::kMaxTicks ? DateTime::kMaxTicks : t); }

// Moments saturate at year 1 and at the end of year 9999: arithmetic that
// would leave that range (a clock moved by centuries, a corrupt stamp) lands
// on its edge instead of wrapping round.
int64_t AddClamped(int64_t ticks, int64_t delta) {
    int64_t sum = 0;
    // A sum can overflow only when both terms have the same sign, so the sign of delta tells which
    // edge was passed.
    if (__builtin_add_overflow(ticks, delta, &sum)) return delta < 0 ? 0 : DateTime::kMaxTicks;
    return ClampTicks(sum);
}

// Ticks of a span of seconds, saturated well outside any moment's range (and 0 for NaN).
int64_t SecondsToTicks(double seconds) {
    const double t = seconds * static_cast<double>(DateTime::kTicksPerSecond);
    constexpr double kLimit = 4.0e18;  // above kMaxTicks, below INT64_MAX
    if (std::isnan(t)) return 0;
    // Infinity ends up here too. The limits must come before llround, whose result is unspecified
    // for values that do not fit.
    if (t >= kLimit) return static_cast<int64_t>(kLimit);
    if (t <= -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(std::llround(t));
}
}  // namespace

// Days and times of day outside their usual range carry over instead of being refused: hour 25 on
// 1 March becomes 01:00 on 2 March.
DateTime DateTime::FromParts(const DateParts& p, DateTimeKind kind) {
    // In 128 bits: a year or an hour far out of range (two billion) gives a moment on the range's edge, not a wrap.
    const __int128 days = static_cast<__int128>(DaysFromCivil(p.year, p.month, p.day)) - kEpochDay;
    const __int128 secs = days * 86400 + static_cast<__int128>(p.hour) * 3600 + static_cast<__int128>(p.minute) * 60 +
                          p.second;
    const __int128 ticks = secs * kTicksPerSecond + static_cast<__int128>(p.millisecond) * 10000;
    return DateTime(ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : static_cast<int64_t>(ticks)), kind);
}

DateTime DateTime::FromUnixSeconds(double seconds) {
    return DateTime(AddClamped(kUnixEpochTicks, SecondsToTicks(seconds)), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return Clock::Now(); }
DateTime DateTime::UtcNow() { return Clock::UtcNow(); }

DateParts DateTime::Parts() const {
    DateParts p;
    // Plain division and remainder split the day correctly only for ticks that are not negative.
    int64_t days = ticks_ / kTicksPerDay;
    int64_t rem = ticks_ % kTicksPerDay;
    CivilFromDays(days + kEpochDay, p.year, p.month, p.day);
    int64_t secs = rem / kTicksPerSecond;
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    p.millisecond = static_cast<int>(rem % kTicksPerSecond / 10000);
    return p;
}

// The 1 added makes day 0 come out as Monday. For 1970-01-01, day 719162, this gives 719163 % 7 =
// 4, a Thursday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7); }  // 0001-01-01 was a Monday

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_); }

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The offset in force at that local time: guess from the local ticks, then refine once.
    int64_t off = Clock::LocalOffsetSeconds(DateTime(ticks_, DateTimeKind::Utc));
    // The first lookup treated local ticks as UTC and may fall on the wrong side of an offset
    // change. At +07:00, local 15:00 is first looked up at 15:00 UTC, then at 08:00 UTC.
    off = Clock::LocalOffsetSeconds(DateTime(ClampTicks(ticks_ - off * kTicksPerSecond), DateTimeKind::Utc));
    return DateTime(ClampTicks(ticks_ - off * kTicksPerSecond), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    // One lookup is enough here, as the ticks already count as UTC.
    int64_t off = Clock::LocalOffsetSeconds(DateTime(ticks_, DateTimeKind::Utc));
    return DateTime(ClampTicks(ticks_ + off * kTicksPerSecond), DateTimeKind::Local);
}

double DateTime::ToUnixSeconds() const {
    return static_cast<double>(ToUniversalTime().ticks_ - kUnixEpochTicks) / static_cast<double>(kTicksPerSecond);
}

// Adds to the stored ticks without converting, so a Local moment moves by wall time even across an
// offset change.
DateTime DateTime::AddSeconds(double seconds) const {
    return DateTime(AddClamped(ticks_, SecondsToTicks(seconds)), kind_);
}
DateTime DateTime::AddTicks(int64_t t) const { return DateTime(AddClamped(ticks_, t), kind_); }

double DateTime::SecondsSince(const DateTime& other) const {
    int64_t a = ToUniversalTime().ticks_, b = other.ToUniversalTime().ticks_;
    // Subtracting as integers keeps close moments exact to the tick. Present-day tick counts are
    // too large for a double to hold each one exactly.
    return static_cast<double>(a - b) / static_cast<double>(kTicksPerSecond);
}

int64_t DateTime::ToBinary() const {
    if (kind_ == DateTimeKind::Local) {
        int64_t off = Clock::LocalOffsetSeconds(ToUniversalTime());
        int64_t t = ticks_ - off * kTicksPerSecond;
        // In the first hours of year 1 the UTC value can be negative. Local 01:00 at +07:00 gives
        // minus 6 hours, stored as 2^62 minus 6 hours so that it stays within the low 62 bits and
        // leaves bit 62 clear.
        if (t < 0) t += kTicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(t) | kLocalMask);
    }
    if (kind_ == DateTimeKind::Utc) return static_cast<int64_t>(static_cast<uint64_t>(ticks_) | kUtcMask);
    return ticks_;
}

DateTime DateTime::FromBinary(int64_t data) {
    uint64_t u = static_cast<uint64_t>(data);
    // Tested first, so a value with both kind bits set is read as Local.
    if (u & kLocalMask) {
        int64_t t = static_cast<int64_t>(u & kTicksMask);
        // A local time just after year 1 may have wrapped below zero when made.
        if (t > kTicksCeiling - kTicksPerDay) t -= kTicksCeiling;
        // The offset is looked up again at the saved instant, so under different zone rules the
        // same instant gets a different wall time.
        int64_t off = Clock::LocalOffsetSeconds(DateTime(ClampTicks(t), DateTimeKind::Utc));
        return DateTime(ClampTicks(t + off * kTicksPerSecond), DateTimeKind::Local);
    }
    // Tick bits above kMaxTicks come out as the last moment of year 9999.
    int64_t t = ClampTicks(static_cast<int64_t>(u & kTicksMask));
    return DateTime(t, (u & kUtcMask) ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}

std::string DateTime::ToIso8601() const {
    DateParts p = Parts();
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                          p.second);
    std::string s(buf, static_cast<size_t>(n));
    if (p.millisecond) {
        std::snprintf(buf, sizeof buf, ".%03d", p.millisecond);
        s += buf;
    }
    if (kind_ == DateTimeKind::Utc) {
        s += 'Z';
    } else if (kind_ == DateTimeKind::Local) {
        int64_t off = Clock::LocalOffsetSeconds(ToUniversalTime());
        char sign = off < 0 ? '-' : '+';
        // The sign is split off so the division works on a positive number: -12600 prints as
        // -03:30.
        int64_t a = off < 0 ? -off : off;
        std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, static_cast<int>(a / 3600), static_cast<int>(a / 60 % 60));
        s += buf;
    }
    return s;
}

std::optional<DateTime> DateTime::ParseIso8601(std::string_view s) {
    size_t i = 0;
    // Reads exactly count digits. On failure neither the position nor out changes.
    auto digits = [&](int count, int& out) {
        if (i + static_cast<size_t>(count) > s.size()) return false;
        int v = 0;
        for (int k = 0; k < count; ++k) {
            char c = s[i + static_cast<size_t>(k)];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        i += static_cast<size_t>(count);
        out = v;
        return true;
    };
    // Moves on only when the character matches, so it serves for required and optional separators
    // alike.
    auto expect = [&](char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    DateParts p;
    if (!digits(4, p.year) || !expect('-') || !digits(2, p.month) || !expect('-') || !digits(2, p.day))
        return std::nullopt;
    if (p.year < 1 || p.month < 1 || p.month > 12 || p.day < 1) return std::nullopt;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    if (p.day > kDays[p.month - 1] + (p.month == 2 && leap ? 1 : 0)) return std::nullopt;
    int64_t fracTicks = 0;
    if (i < s.size() && (s[i] == 'T' || s[i] == 't' || s[i] == ' ')) {
        ++i;
        if (!digits(2, p.hour) || !expect(':') || !digits(2, p.minute)) return std::nullopt;
        if (expect(':')) {
            if (!digits(2, p.second)) return std::nullopt;
            if (expect('.') || expect(',')) {
                // The first fraction digit is worth 1,000,000 ticks: ".25" gives 2,000,000 +
                // 500,000. After seven digits scale is 0, so further digits are accepted but add
                // nothing.
                int64_t scale = DateTime::kTicksPerSecond / 10;
                size_t start = i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                    fracTicks += (s[i] - '0') * scale;
                    scale /= 10;
                    ++i;
                }
                // A separator with no digit after it is an error.
                if (i == start) return std::nullopt;
            }
        }
        if (p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
    }
    // Left empty when the text has no zone, which is different from an offset of 0 and makes the
    // result Local.
    std::optional<int64_t> offset;
    if (i < s.size()) {
        if (s[i] == 'Z' || s[i] == 'z') {
            ++i;
            offset = 0;
        } else if (s[i] == '+' || s[i] == '-') {
            int sign = s[i] == '-' ? -1 : 1;
            ++i;
            int oh = 0, om = 0;
            if (!digits(2, oh)) return std::nullopt;
            // The result is ignored because the colon is optional.
            expect(':');
            if (!digits(2, om)) return std::nullopt;
            if (oh > 23 || om > 59) return std::nullopt;
            offset = sign * (oh * 3600 + om * 60);
        }
    }
    // Leftover text makes the whole input invalid.
    if (i != s.size()) return std::nullopt;
    // Times outside year 1 .. 9999 (after the zone is applied) are refused, not clamped.
    int64_t days = DaysFromCivil(p.year, p.month, p.day) - kEpochDay;
    int64_t ticks = (days * 86400 + p.hour * 3600 + p.minute * 60 + p.second) * kTicksPerSecond + fracTicks;
    // A positive offset is ahead of UTC and is therefore subtracted. Without a zone this value
    // serves only the range check, and the result keeps the ticks as written.
    int64_t utcTicks = offset ? ticks - *offset * kTicksPerSecond
                              : ticks - Clock::LocalOffsetSeconds(DateTime(ticks, DateTimeKind::Utc)) * kTicksPerSecond;
    if (ticks < 0 || ticks > kMaxTicks || utcTicks < 0 || utcTicks > kMaxTicks) return std::nullopt;
    if (offset) return DateTime(utcTicks, DateTimeKind::Utc);
    return DateTime(ticks, DateTimeKind::Local);
}

}  // namespace plexo::engine
