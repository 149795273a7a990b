#include <gtest/gtest.h>

#include "platform/engine/Clock.h"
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
        engine::Clock::SetLocalOffsetOverride(7 * 3600);
        engine::Clock::UseVirtual(engine::DateTime::FromUnixSeconds(now));
    }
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
    EXPECT_FALSE(store.HasKey(DataManager::dataKey));
    EXPECT_FALSE(store.HasPendingWrites());
}

TEST_F(DataManagerTest, StoredLivesAreClampedIntoTheWalletButNotRewrittenUntilSet) {
    struct Case {
        int stored;
        int loaded;
    };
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
    EXPECT_EQ(d.lastTime, -8585000000000000000);
    EXPECT_FALSE(SoundManager::sound());
    EXPECT_FLOAT_EQ(d.loadingTime, 1.5f);
    for (const ItemModule* m : {&d.scissorItem, &d.freezeItem, &d.shuffleItem}) {
        EXPECT_EQ(*m, (ItemModule{0, false}));
    }
    // Missing keys are zero/false: the first-run values are not applied.
    EXPECT_FALSE(d.highStarRate);
    EXPECT_EQ(d.notiRefillId, 0);
}

TEST_F(DataManagerTest, UnreadableStoredTextIsKeptAsideAndTheGameStartsFresh) {
    for (const char* text : {"{\"lives\":3,", "garbage", "[1,2,3]", "\"text\"", ""}) {
        store.DeleteAll();
        Stored(text);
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

TEST_F(DataManagerTest, MembersOfTheWrongKindAreResetAndTheRestIsKept) {
    Stored(R"({"currentLevel":"twelve","totalCoin":777,"scissorItem":{"Numb":3,"isLock":false},"sound":1})");
    testing::internal::CaptureStderr();
    DataManager::LoadData();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(DataManager::data.currentLevel, 0);
    EXPECT_FALSE(DataManager::data.sound);
    EXPECT_EQ(CoinManager::totalCoin(), 777);
    EXPECT_EQ(DataManager::data.scissorItem, (ItemModule{3, false}));
    EXPECT_TRUE(store.HasKey(DataManager::invalidDataKey));
    EXPECT_NE(log.find("2 member(s)"), std::string::npos) << log;
    EXPECT_NE(log.find("currentLevel: expected an integer"), std::string::npos) << log;
}

TEST_F(DataManagerTest, SaveWritesEveryFieldInDeclarationOrderAndFlushes) {
    DataManager::LoadData();
    DataManager::data.currentLevel = 12;
    DataManager::data.scissorItem = {2, false};
    DataManager::SaveData();
    EXPECT_FALSE(store.HasPendingWrites()) << "flushed at once";
    const int64_t stamp = DataManager::data.lastTime;
    EXPECT_LT(stamp, 0);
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
    DataModule saved = DataManager::data;
    EXPECT_NE(Text(DataManager::dataKey).find("\"loadingTime\":0.3,"), std::string::npos);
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
    EXPECT_EQ(static_cast<uint64_t>(b) >> 62, 2u);
    EXPECT_EQ(static_cast<int64_t>(static_cast<uint64_t>(b) & ((uint64_t{1} << 62) - 1)), 638355968000000000);
    EXPECT_DOUBLE_EQ(engine::DateTime::FromBinary(b).ToUnixSeconds(), now);
}

}  // namespace
}  // namespace plexo
