#pragma once
// A moment as the game stores it: ticks of 100 ns since 0001-01-01 00:00:00,
// with a kind (Local, Utc or Unspecified). Local moments hold local wall ticks.
//
// Binary form (ToBinary / FromBinary), as saved in the player record:
//   Local:       bit 63 set, bit 62 clear, low 62 bits = the UTC instant's ticks
//                (local converted to UTC with the offset in force when made; converted
//                back to local when read) -> stored values are negative numbers
//   Utc:         bit 62 set, low 62 bits = UTC ticks
//   Unspecified: the ticks themselves
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plexo::engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

struct DateParts {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class DateTime {
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    // Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    constexpr DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}
    static DateTime FromParts(const DateParts& parts, DateTimeKind kind);
    static DateTime FromUnixSeconds(double seconds);  // UTC

    // The game's wall clock (Clock), local and UTC.
    static DateTime Now();
    static DateTime UtcNow();

    int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    DateParts Parts() const;
    int DayOfWeek() const;  // 0 = Sunday
    DateTime Date() const;  // midnight of the same day, same kind

    // Unspecified counts as local when converting to UTC and as UTC when converting to local.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    double ToUnixSeconds() const;

    // Both stop at 0001-01-01 and at kMaxTicks rather than wrap (NaN adds nothing).
    DateTime AddSeconds(double seconds) const;
    DateTime AddTicks(int64_t ticks) const;
    // Seconds from `other` to this, both taken as UTC instants.
    double SecondsSince(const DateTime& other) const;
    double operator-(const DateTime& other) const { return SecondsSince(other); }
    // Compare as instants.
    bool operator<(const DateTime& o) const { return SecondsSince(o) < 0; }
    bool operator==(const DateTime& o) const { return ticks_ == o.ticks_ && kind_ == o.kind_; }

    int64_t ToBinary() const;
    static DateTime FromBinary(int64_t data);

    // "2026-12-22T08:15:30.250Z" (Utc), "2026-12-22T15:15:30.250+07:00" (Local),
    // "2026-12-22T08:15:30.250" (Unspecified). Milliseconds are shown when non-zero
    // (finer ticks are dropped: the text is for people and logs, the binary form is exact).
    std::string ToIso8601() const;
    // Accepts YYYY-MM-DD[(T| )HH:MM[:SS[.fraction]]][Z|(+|-)HH[:]MM]. With a zone the
    // result is Utc; without, Local. nullopt for anything else, and for moments
    // outside 0001-01-01 .. 9999-12-31 (UTC).
    static std::optional<DateTime> ParseIso8601(std::string_view text);

private:
    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace plexo::engine
