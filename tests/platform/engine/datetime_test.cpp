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
        Clock::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(DateTimeTest, KnownTicksAndBinaryValue) {
    DateTime utc = DateTime::FromParts({2020, 1, 1, 0, 0, 0, 0}, DateTimeKind::Utc);
    EXPECT_EQ(utc.Ticks(), 637134336000000000LL);
    // Local 07:00 at UTC+7 is the same instant: bit 63 set over the UTC ticks.
    DateTime local = DateTime::FromParts({2020, 1, 1, 7, 0, 0, 0}, DateTimeKind::Local);
    int64_t bin = local.ToBinary();
    EXPECT_LT(bin, 0);
    EXPECT_EQ(bin, static_cast<int64_t>(0x8000000000000000ULL | 637134336000000000ULL));
    EXPECT_EQ(bin, -8586237700854775808LL);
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
    EXPECT_EQ(elsewhere.Parts().hour, 16);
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
    EXPECT_DOUBLE_EQ(noZone->SecondsSince(t), 0.5);
    EXPECT_TRUE(DateTime::ParseIso8601("2024-02-29"));
    for (const char* bad : {"", "2026", "2026-13-01", "2023-02-29", "2026-01-01T25:00", "2026-01-01Tx", "2026-01-01Z1"})
        EXPECT_FALSE(DateTime::ParseIso8601(bad)) << bad;
}

TEST_F(DateTimeTest, VirtualClockMovesOnlyWithFramesAndCommands) {
    DateTime start = DateTime::FromParts({2026, 1, 1, 0, 0, 0, 0}, DateTimeKind::Utc);
    Clock::UseVirtual(start);
    EXPECT_EQ(Clock::UtcNow(), start);
    Frames(60);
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
    EXPECT_LT(d, 86460.0);
}

}  // namespace
}  // namespace plexo::engine::test
