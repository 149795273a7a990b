/*
 * Tests the date type and the clock that hands it out. Times are counted in ticks of 100 ns from
 * the start of year 1 and carry a kind, UTC or local, which decides how they are stored, printed
 * and converted. The fixture fixes the local offset, so wall times are the same on any machine.
 * Later tests push both the arithmetic and the clock past the ends of the range.
 */
#include <limits>

#include "EngineFixture.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"

namespace plexo::engine::test {
namespace {

class DateTimeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Clock::SetLocalOffsetOverride(7 * 3600);  // UTC+7, whatever the machine's zone
    }
    void TearDown() override {
        // The registry reset in the base class leaves the clock alone, so the offset and any
        // virtual time are dropped here.
        Clock::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(DateTimeTest, KnownTicksAndBinaryValue) {
    DateTime utc = DateTime::FromParts({2020, 1, 1, 0, 0, 0, 0}, DateTimeKind::Utc);
    // 1 January 2020 is 737,424 days after 1 January of year 1, at 864,000,000,000 ticks a day.
    EXPECT_EQ(utc.Ticks(), 637134336000000000LL);
    // Local 07:00 at UTC+7 is the same instant: bit 63 set over the UTC ticks.
    DateTime local = DateTime::FromParts({2020, 1, 1, 7, 0, 0, 0}, DateTimeKind::Local);
    int64_t bin = local.ToBinary();
    EXPECT_LT(bin, 0);
    EXPECT_EQ(bin, static_cast<int64_t>(0x8000000000000000ULL | 637134336000000000ULL));
    EXPECT_EQ(bin, -8586237700854775808LL);
    // UTC values carry bit 62 where local ones carry bit 63, so the two kinds of one instant
    // differ only in their top bits.
    EXPECT_EQ(utc.ToBinary(), static_cast<int64_t>(0x4000000000000000ULL | 637134336000000000ULL));
    EXPECT_EQ(DateTime::FromBinary(utc.ToBinary()), utc);
}

TEST_F(DateTimeTest, BinaryRoundTripReadsBackInTheCurrentZone) {
    DateTime local = DateTime::FromParts({2026, 12, 22, 23, 15, 30, 250}, DateTimeKind::Local);
    DateTime back = DateTime::FromBinary(local.ToBinary());
    EXPECT_EQ(back, local);
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    // Read on a device in another zone: same instant, other wall time.
    int64_t saved = local.ToBinary();
    Clock::SetLocalOffsetOverride(0);
    DateTime elsewhere = DateTime::FromBinary(saved);
    // 23:15 at UTC+7 is 16:15 at offset zero.
    EXPECT_EQ(elsewhere.Parts().hour, 16);
    // The mask clears the two kind bits and leaves the UTC ticks, which do not depend on the zone
    // of the reader.
    EXPECT_EQ(elsewhere.ToUniversalTime().Ticks(), saved & 0x3FFFFFFFFFFFFFFFLL);
}

TEST_F(DateTimeTest, IsoFormattingAndParsing) {
    DateTime t = DateTime::FromParts({2026, 3, 4, 5, 6, 7, 0}, DateTimeKind::Utc);
    EXPECT_EQ(t.ToIso8601(), "2026-03-04T05:06:07Z");
    EXPECT_EQ(t.ToLocalTime().ToIso8601(), "2026-03-04T12:06:07+07:00");
    auto p = DateTime::ParseIso8601("2026-03-04T12:06:07+07:00");
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, t);
    auto noZone = DateTime::ParseIso8601("2026-03-04 12:06:07.5");
    ASSERT_TRUE(noZone);
    EXPECT_EQ(noZone->Kind(), DateTimeKind::Local);
    // Text without a zone is read as local time, so 12:06:07.5 at UTC+7 is 05:06:07.5 UTC, half a
    // second after t.
    EXPECT_DOUBLE_EQ(noZone->SecondsSince(t), 0.5);
    EXPECT_TRUE(DateTime::ParseIso8601("2024-02-29"));
    // Covers missing parts, a month and an hour out of range, 29 February outside a leap year, and
    // text left over after a valid date or zone.
    for (const char* bad : {"", "2026", "2026-13-01", "2023-02-29", "2026-01-01T25:00", "2026-01-01Tx", "2026-01-01Z1"})
        EXPECT_FALSE(DateTime::ParseIso8601(bad)) << bad;
}

TEST_F(DateTimeTest, VirtualClockMovesOnlyWithFramesAndCommands) {
    DateTime start = DateTime::FromParts({2026, 1, 1, 0, 0, 0, 0}, DateTimeKind::Utc);
    Clock::UseVirtual(start);
    EXPECT_EQ(Clock::UtcNow(), start);
    Frames(60);
    // Sixty frames of 1/60 s make one second; the tolerance covers the rounding of each step.
    EXPECT_NEAR(Clock::UtcNow().SecondsSince(start), 1.0, 1e-6);
    Clock::AddSeconds(3600);
    EXPECT_NEAR(Clock::UtcNow().SecondsSince(start), 3601.0, 1e-6);
    Clock::SetNow(*DateTime::ParseIso8601("2026-06-01T00:00:00Z"));
    EXPECT_EQ(Clock::Now().ToIso8601(), "2026-06-01T07:00:00+07:00");
    // A restart of the game does not turn the world's clock back.
    ResetRegistry::ResetAll();
    EXPECT_EQ(Clock::UtcNow().ToIso8601(), "2026-06-01T00:00:00Z");
}

TEST_F(DateTimeTest, SystemClockCanBeShifted) {
    Clock::UseSystem();
    DateTime before = Clock::UtcNow();
    Clock::AddSeconds(86400);
    double d = Clock::UtcNow().SecondsSince(before);
    EXPECT_GT(d, 86399.0);
    // The upper bound leaves a minute for real time passing between the two readings.
    EXPECT_LT(d, 86460.0);
}

// Arithmetic far outside the years 1..9999 lands on the range's edge; it never
// wraps round to the other end (nor overflows: the sanitizer build checks).
TEST_F(DateTimeTest, ArithmeticSaturatesAtTheEndsOfTheRange) {
    const DateTime mid = DateTime::FromParts({2026, 1, 31, 8, 0, 0, 0}, DateTimeKind::Utc);
    // Tick 0 and kMaxTicks are the two ends on which results outside the range must land.
    const DateTime first(0, DateTimeKind::Utc), last(DateTime::kMaxTicks, DateTimeKind::Utc);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Covers each way in: adding seconds or ticks, and building from Unix seconds or from date
    // parts. Parts can overflow too, since an hour of 2147483647 added to year 9999 runs past the
    // end.
    struct Case {
        const char* what;
        DateTime got;
        int64_t ticks;
    } cases[] = {
        {"+9e11 s (overflowed the tick sum)", mid.AddSeconds(9e11), DateTime::kMaxTicks},
        {"+1e30 s (wrapped to year 1)", mid.AddSeconds(1e30), DateTime::kMaxTicks},
        {"-1e30 s", mid.AddSeconds(-1e30), 0},
        {"+inf s", mid.AddSeconds(inf), DateTime::kMaxTicks},
        {"-inf s", mid.AddSeconds(-inf), 0},
        {"NaN s adds nothing", mid.AddSeconds(nan), mid.Ticks()},
        {"+1 s at the last tick", last.AddSeconds(1), DateTime::kMaxTicks},
        {"-1 s at the first tick", first.AddSeconds(-1), 0},
        {"INT64_MAX ticks", mid.AddTicks(std::numeric_limits<int64_t>::max()), DateTime::kMaxTicks},
        {"INT64_MIN ticks", mid.AddTicks(std::numeric_limits<int64_t>::min()), 0},
        {"INT64_MAX ticks at the last tick", last.AddTicks(std::numeric_limits<int64_t>::max()), DateTime::kMaxTicks},
        {"unix 1e300 s", DateTime::FromUnixSeconds(1e300), DateTime::kMaxTicks},
        {"unix -1e300 s", DateTime::FromUnixSeconds(-1e300), 0},
        {"year 2147483647", DateTime::FromParts({2147483647, 12, 31, 23, 59, 59, 999}, DateTimeKind::Utc),
         DateTime::kMaxTicks},
        {"year -2147483647", DateTime::FromParts({-2147483647, 1, 1, 0, 0, 0, 0}, DateTimeKind::Utc), 0},
        {"hour 2147483647", DateTime::FromParts({9999, 1, 1, 2147483647, 0, 0, 0}, DateTimeKind::Utc),
         DateTime::kMaxTicks},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.Ticks(), c.ticks) << c.what;
    // Ordinary spans stay exact to the tick.
    EXPECT_EQ(mid.AddSeconds(0.0000001).Ticks(), mid.Ticks() + 1);
    // 86400.5 s x 10,000,000 is 864,005,000,000 ticks.
    EXPECT_EQ(mid.AddSeconds(-86400.5).Ticks(), mid.Ticks() - 864005000000LL);
    // A value held at the edge is an ordinary date again: from tick 0, one second forward gives
    // 00:00:01.
    EXPECT_EQ(last.AddSeconds(-1e30).AddSeconds(1).ToIso8601(), "0001-01-01T00:00:01Z");
}

TEST_F(DateTimeTest, ClockIgnoresShiftsThatAreNotNumbers) {
    Clock::UseVirtual(DateTime::FromParts({2026, 1, 31, 8, 0, 0, 0}, DateTimeKind::Utc));
    Clock::AddSeconds(std::numeric_limits<double>::quiet_NaN());
    // Infinity is dropped here, although DateTime::AddSeconds takes it to the end of the range.
    Clock::AddSeconds(std::numeric_limits<double>::infinity());
    EXPECT_EQ(Clock::UtcNow().ToIso8601(), "2026-01-31T08:00:00Z");
    // A huge but finite shift is still applied, and stops at the last tick.
    Clock::AddSeconds(1e30);
    EXPECT_EQ(Clock::UtcNow().Ticks(), DateTime::kMaxTicks);
}

}  // namespace
}  // namespace plexo::engine::test
