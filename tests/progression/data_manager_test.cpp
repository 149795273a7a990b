/*
 * Exercises how the saved player record is loaded, repaired and written back as JSON text. A test
 * puts text under dataKey in an in-memory store, calls LoadData, then reads the result from
 * DataManager::data and from the coin, life and sound managers that the load fills. Missing
 * members start as zero or false, members of the wrong kind take their first-run values, and
 * numbers out of range are put right with a warning. The managers are static, so the fixture
 * resets them and attaches its own store and a fixed clock before LoadData runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Log.h"
#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/LifeSystem.h"
#include "progression/SoundManager.h"

namespace plexo {
namespace {

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataManager::Reset();
        CoinManager::Reset();
        LifeSystem::Reset();
        SoundManager::Reset();
        DataManager::store = &store;
        // A non-zero offset makes local and UTC time differ by 7 hours, so a save stamp that mixed
        // the two up would show in the tick checks.
        engine::Clock::SetLocalOffsetOverride(7 * 3600);
        engine::Clock::UseVirtual(engine::DateTime::FromUnixSeconds(now));
    }
    // The clock override is shared static state like the managers, so it is undone here rather
    // than left for whichever test runs next.
    void TearDown() override {
        DataManager::Reset();
        engine::Clock::Reset();
    }

    void Stored(const std::string& text) { store.SetString(DataManager::dataKey, text); }
    std::string Text(std::string_view key) const { return store.GetString(key); }

    storage::Settings store;  // in memory
    double now = 1'700'000'000.0;  // 2023-11-14 22:13:20 UTC
};

TEST_F(DataManagerTest, FirstLaunchStartsTheNewPlayerRecordWithoutWritingIt) {
    DataManager::LoadData();
    const DataModule& d = DataManager::data;
    EXPECT_EQ(d.totalCoin, 1000);
    EXPECT_EQ(CoinManager::totalCoin(), 1000);
    EXPECT_EQ(d.lives, 5);
    EXPECT_EQ(LifeSystem::totalLives(), 5);
    EXPECT_EQ(d.lifeTime, 1800);
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_FLOAT_EQ(d.loadingTime, 2.0f);
    EXPECT_TRUE(d.sound);
    EXPECT_TRUE(SoundManager::sound());
    EXPECT_TRUE(d.vibrate);
    EXPECT_EQ(d.lastTime, 0);
    for (const ItemModule* m : {&d.scissorItem, &d.freezeItem, &d.shuffleItem}) {
        EXPECT_EQ(m->Numb, 0);
        EXPECT_TRUE(m->isLock);
    }
    // Loading must not write by itself: the key stays absent and nothing waits to be flushed until
    // SaveData is called.
    EXPECT_FALSE(store.HasKey(DataManager::dataKey));
    EXPECT_FALSE(store.HasPendingWrites());
}

TEST_F(DataManagerTest, StoredLivesAreClampedIntoTheWalletButNotRewrittenUntilSet) {
    struct Case {
        int stored;
        int loaded;
    };
    // 7 comes down to the cap of 5 and -2 goes up to 0. The cases 3 and 0 show that counts inside
    // the range stay as they are, and that a stored 0 is not taken for a missing value.
    for (Case c : {Case{7, 5}, Case{-2, 0}, Case{3, 3}, Case{0, 0}}) {
        Stored(R"({"lives":)" + std::to_string(c.stored) + "}");
        DataManager::LoadData();
        EXPECT_EQ(LifeSystem::totalLives(), c.loaded) << c.stored;
        // The setter writes the clamped count back into the record.
        EXPECT_EQ(DataManager::data.lives, c.loaded) << c.stored;
    }
}

TEST_F(DataManagerTest, ARecordFromBeforeTheBoostersLoadsThemUnlockedAndEmpty) {
    Stored(R"({"difficult_level":1,"currentLevel":42,"lives":4,"lifeTime":1800,"totalCoin":350,"remainsTime":12,)"
           R"("lastTime":-8585000000000000000,"sound":false,"vibrate":true,"loadingTime":1.5})");
    DataManager::LoadData();
    const DataModule& d = DataManager::data;
    EXPECT_EQ(d.currentLevel, 42);
    EXPECT_EQ(CoinManager::totalCoin(), 350);
    EXPECT_EQ(d.remainsTime, 12);
    // The low 62 bits of this number hold 638372036854775808 ticks, about 18.6 days after the
    // fixture's clock. It still loads unchanged, so a stamp slightly ahead of the clock is not
    // reset the way the year 2223 one is further down.
    EXPECT_EQ(d.lastTime, -8585000000000000000);
    EXPECT_FALSE(SoundManager::sound());
    EXPECT_FLOAT_EQ(d.loadingTime, 1.5f);
    for (const ItemModule* m : {&d.scissorItem, &d.freezeItem, &d.shuffleItem}) {
        // isLock is false here because the key is absent, whereas a first launch gives true. Old
        // players therefore get the boosters unlocked, with a count of 0.
        EXPECT_EQ(*m, (ItemModule{0, false}));
    }
    // Missing keys are zero/false: the first-run values are not applied.
    EXPECT_FALSE(d.highStarRate);
    EXPECT_EQ(d.notiRefillId, 0);
}

TEST_F(DataManagerTest, UnreadableStoredTextIsKeptAsideAndTheGameStartsFresh) {
    // Valid JSON is not enough: an array or a bare string is handled like broken text, because the
    // record has to be an object.
    for (const char* text : {"{\"lives\":3,", "garbage", "[1,2,3]", "\"text\"", ""}) {
        // Removes the copy that the preceding text left under invalidDataKey, so the check below
        // sees only what this load put there.
        store.DeleteAll();
        Stored(text);
        // GoogleTest allows one stderr capture at a time, so the capture is closed right after the
        // load and before the next pass opens another.
        testing::internal::CaptureStderr();
        DataManager::LoadData();
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(DataManager::data, DataModule::FirstRun()) << text;
        EXPECT_EQ(Text(DataManager::invalidDataKey), text);
        EXPECT_EQ(Text(DataManager::dataKey), text) << "the original stays until the next save";
        EXPECT_NE(log.find("not readable JSON"), std::string::npos) << log;
        EXPECT_EQ(CoinManager::totalCoin(), 1000);
    }
}

TEST_F(DataManagerTest, MembersOfTheWrongKindGetTheirFirstRunValuesAndTheRestIsKept) {
    Stored(R"({"currentLevel":"twelve","totalCoin":777,"lifeTime":"x","scissorItem":{"Numb":3,"isLock":false},)"
           R"("freezeItem":{"Numb":"many","isLock":false},"sound":1})");
    testing::internal::CaptureStderr();
    DataManager::LoadData();
    std::string log = testing::internal::GetCapturedStderr();
    const DataModule& d = DataManager::data;
    EXPECT_EQ(d.currentLevel, 0);
    // Not zero: a refill period of 0 s would hand out a life every second for ever.
    EXPECT_EQ(d.lifeTime, 1800);
    // The stored 1 is not converted to a boolean. It counts as the wrong kind, and the true seen
    // here is the first-run value.
    EXPECT_TRUE(d.sound);
    EXPECT_EQ(CoinManager::totalCoin(), 777);
    EXPECT_EQ(d.scissorItem, (ItemModule{3, false}));
    // Only the member that failed inside the item module: the unlocked booster stays unlocked.
    EXPECT_EQ(d.freezeItem, (ItemModule{0, false}));
    // Absent members are still zero/false, not first-run values.
    EXPECT_FALSE(d.vibrate);
    EXPECT_EQ(d.shuffleItem, (ItemModule{0, false}));
    EXPECT_TRUE(store.HasKey(DataManager::invalidDataKey));
    // The four are currentLevel, lifeTime, sound and freezeItem.Numb. A bad member nested in an
    // item counts once, under its dotted path.
    EXPECT_NE(log.find("4 member(s)"), std::string::npos) << log;
    EXPECT_NE(log.find("currentLevel: expected an integer"), std::string::npos) << log;
    EXPECT_NE(log.find("freezeItem.Numb: expected an integer"), std::string::npos) << log;
}

// What a stored value that maps but is out of range loads as. Every case also
// writes one warning naming the member and the stored value.
TEST_F(DataManagerTest, StoredValuesOutsideTheirRangeLoadPutRightWithOneLineEach) {
    const double hour = 3600;
    // Built in the same local binary form that SaveData stores, so the value is rejected for its
    // date and not for its format.
    const int64_t future = engine::DateTime::FromUnixSeconds(8e9).ToLocalTime().ToBinary();  // year 2223
    const int64_t recent = engine::DateTime::FromUnixSeconds(now - hour).ToLocalTime().ToBinary();
    struct Case {
        std::string member;  // as stored
        std::string stored;
        std::string loaded;  // the member as the record then holds it
    };
    // Two kinds of repair appear here. Counts and loadingTime move to the nearest bound, such as
    // 2147483647 coins to 999999999 or 1e9 seconds to 10. A lifeTime or lastTime out of range is
    // replaced outright: 40000000 becomes the usual 1800 rather than some maximum, and a bad stamp
    // becomes 0, as on a first launch.
    const Case cases[] = {
        {"totalCoin", "-5000", "0"},
        {"totalCoin", "2147483647", "999999999"},
        {"currentLevel", "2147483647", "950"},
        {"currentLevel", "-3", "0"},
        {"lives", "-2", "0"},
        {"lifeTime", "0", "1800"},
        {"lifeTime", "-60", "1800"},
        {"lifeTime", "40000000", "1800"},
        {"loadingTime", "1e9", "10.0"},
        {"loadingTime", "-1.5", "0.0"},
        {"scissorItem", R"({"Numb":2147483647,"isLock":false})", R"({"Numb":99999,"isLock":false})"},
        {"freezeItem", R"({"Numb":-4,"isLock":false})", R"({"Numb":0,"isLock":false})"},
        {"lastTime", std::to_string(future), "0"},
        {"lastTime", "5", "0"},
    };
    for (const Case& c : cases) {
        // Everything else in range: an absent lifeTime (0) would be put right too.
        nlohmann::json text = {{"lifeTime", 1800}};
        text[c.member] = nlohmann::json::parse(c.stored);
        Stored(text.dump());
        // Drops the lines of the preceding case, so the count of exactly one warning covers this
        // load alone.
        engine::Log::ClearLines();
        DataManager::LoadData();
        // Going through the record's own JSON lets one comparison by member name serve plain
        // numbers and whole item objects alike.
        nlohmann::json saved = nlohmann::json::parse(DataManager::data.ToJsonText());
        EXPECT_EQ(saved[c.member], nlohmann::json::parse(c.loaded)) << c.member << " " << c.stored;
        std::vector<engine::LogLine> warnings;
        for (const engine::LogLine& l : engine::Log::Lines())
            if (l.level == engine::LogLevel::Warning) warnings.push_back(l);
        // An assertion that stops the test, because warnings[0] is read just below.
        ASSERT_EQ(warnings.size(), 1u) << c.member << " " << c.stored;
        // For a booster the warning names the inner count, for example "scissorItem.Numb = ", not
        // the item as a whole.
        const std::string leaf = c.member.ends_with("Item") ? c.member + ".Numb" : c.member;
        EXPECT_NE(warnings[0].text.find(leaf + " = "), std::string::npos) << warnings[0].text;
    }
    // remainsTime is bounded by the record's own period; in-range values load untouched.
    Stored(R"({"lifeTime":600,"remainsTime":5000,"lastTime":)" + std::to_string(recent) + "}");
    DataManager::LoadData();
    // 5000 is cut to the stored lifeTime of 600, not to the default 1800, so lifeTime has to be
    // settled before remainsTime is bounded by it.
    EXPECT_EQ(DataManager::data.remainsTime, 600);
    EXPECT_EQ(DataManager::data.lastTime, recent);
    Stored(R"({"lifeTime":600,"remainsTime":-7})");
    DataManager::LoadData();
    EXPECT_EQ(DataManager::data.remainsTime, 0);
}

// A bad value heals for good: the next save writes the value put right, so
// the following start needs no fixing and logs nothing.
TEST_F(DataManagerTest, APutRightRecordIsSavedHealed) {
    Stored(R"({"lifeTime":1800,"loadingTime":1e9,"totalCoin":-10})");
    DataManager::LoadData();
    DataManager::SaveData();
    // The first load logs its own warnings for the two bad values; clearing them here leaves only
    // what the second load writes.
    engine::Log::ClearLines();
    DataManager::LoadData();
    EXPECT_FLOAT_EQ(DataManager::data.loadingTime, 10.0f);
    EXPECT_EQ(CoinManager::totalCoin(), 0);
    for (const engine::LogLine& l : engine::Log::Lines()) EXPECT_NE(l.level, engine::LogLevel::Warning) << l.text;
}

TEST_F(DataManagerTest, SaveWritesEveryFieldInDeclarationOrderAndFlushes) {
    DataManager::LoadData();
    DataManager::data.currentLevel = 12;
    DataManager::data.scissorItem = {2, false};
    DataManager::SaveData();
    EXPECT_FALSE(store.HasPendingWrites()) << "flushed at once";
    // The stamp is set during SaveData, so it is read back from the record to build the expected
    // text.
    const int64_t stamp = DataManager::data.lastTime;
    EXPECT_LT(stamp, 0);
    // Compares the complete text, so adding, renaming or reordering a field fails here. A whole
    // float keeps its decimal part: 2.0, not 2.
    EXPECT_EQ(Text(DataManager::dataKey),
              R"({"difficult_level":0,"currentLevel":12,"lives":5,"lifeTime":1800,"totalCoin":1000,"remainsTime":0,)"
              R"("lastTime":)" + std::to_string(stamp) +
                  R"(,"highStarRate":false,"messageNoti":0,"loadingTime":2.0,"level_4":false,"level_5":false,)"
                  R"("level_6":false,"level_8":false,"level_9":false,"sound":true,"vibrate":true,"notiRefillId":0,)"
                  R"("scissorItem":{"Numb":2,"isLock":false},"freezeItem":{"Numb":0,"isLock":true},)"
                  R"("shuffleItem":{"Numb":0,"isLock":true}})");
}

TEST_F(DataManagerTest, SavedRecordLoadsBackUnchanged) {
    DataManager::LoadData();
    DataManager::data.loadingTime = 0.3f;
    DataManager::data.messageNoti = 9;
    DataManager::data.freezeItem = {4, false};
    DataManager::SaveData();
    // Copied after the save so that it includes the new lastTime; an earlier copy would differ
    // from what loads back.
    DataModule saved = DataManager::data;
    // The float is written in its short form. Widened to double first, 0.3f would print as
    // 0.30000001192092896.
    EXPECT_NE(Text(DataManager::dataKey).find("\"loadingTime\":0.3,"), std::string::npos);
    // Blanks the record so that the equality below can only come from the stored text.
    DataManager::data = DataModule{};
    DataManager::LoadData();
    EXPECT_EQ(DataManager::data, saved);
}

TEST_F(DataManagerTest, TheSaveStampIsTheLocalMomentInBinaryForm) {
    DataManager::LoadData();
    DataManager::SaveData();
    const int64_t b = DataManager::data.lastTime;
    // 2023-11-14 22:13:20 UTC = 638355968000000000 ticks since year 1; the
    // local flag is in the top bits, so the stored number is negative.
    EXPECT_LT(b, 0);
    // The top two bits are binary 10, which marks a local time and makes the signed number
    // negative.
    EXPECT_EQ(static_cast<uint64_t>(b) >> 62, 2u);
    // The lower 62 bits hold UTC ticks even though the stamp is local. With the 7 hour offset
    // added they would be 252000000000 higher.
    EXPECT_EQ(static_cast<int64_t>(static_cast<uint64_t>(b) & ((uint64_t{1} << 62) - 1)), 638355968000000000);
    EXPECT_DOUBLE_EQ(engine::DateTime::FromBinary(b).ToUnixSeconds(), now);
}

}  // namespace
}  // namespace plexo
