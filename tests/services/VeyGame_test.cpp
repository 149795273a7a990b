#include "services/VeyGame.h"

#include <atomic>
#include <thread>

#include "services/ServiceFixture.h"

namespace plexo {
namespace {

std::vector<std::string> g_order;

class UnitA : public BaseVEYUnit {
public:
    void Init(bool test) override {
        isTest = test;
        g_order.push_back(std::string("A:") + (VeyGame::haveDependencies ? "deps" : "nodeps"));
    }
};
class UnitB : public BaseVEYUnit {
public:
    void Init(bool) override { g_order.push_back("B"); }
};
class UnitBChild : public UnitB {};

class VeyGameTest : public testing::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        g_order.clear();
        host.units = {&a, &b};
        VeyGame::LoadPlayerRecord = [this] { ++loads; };
        VeyGame::SavePlayerRecord = [this] { ++saves; };
    }
    void TearDown() override {
        VeyGame::LoadPlayerRecord = nullptr;
        VeyGame::SavePlayerRecord = nullptr;
        ServiceFixture::TearDown();
    }
    UnitA a;
    UnitB b;
    VeyGame host;
    int loads = 0, saves = 0;
};

TEST_F(VeyGameTest, WakingHostLoadsTheRecordThenInitialisesUnitsInOrderAfterTheCheck) {
    host.isTestMode = true;
    host.Awake();
    EXPECT_EQ(VeyGame::instance, &host);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(g_order.empty());  // the check answers on another thread first
    ASSERT_TRUE(RunUntil([] { return g_order.size() == 2; }));
    EXPECT_EQ(g_order, (std::vector<std::string>{"A:deps", "B"}));
    EXPECT_TRUE(a.isTest);
    EXPECT_TRUE(LogManager::isTestMode);
    EXPECT_TRUE(Logged("Check dependencies thanh cong"));
    EXPECT_TRUE(Logged("~~~~~~~~~~~~~~~~~ Check xong ---- haveDependencies = False"));
    EXPECT_TRUE(Logged("********************************** Init Firebase xong ---- haveDependencies = True"));
}

TEST_F(VeyGameTest, FailedDependenciesAreLoggedAndUnitsStillStart) {
    sdk::Sdk::Analytics().SetDependencyFailure(sdk::DependencyStatus::UnavailableUpdating);
    host.Awake();
    ASSERT_TRUE(RunUntil([] { return g_order.size() == 2; }));
    EXPECT_EQ(g_order, (std::vector<std::string>{"A:nodeps", "B"}));
    auto lines = LogManager::Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Could not resolve all Firebase dependencies: UnavailableUpdating");
    EXPECT_TRUE(lines[0].error);
    EXPECT_EQ(lines[1].text, "********************************** Init Firebase xong ---- haveDependencies = False");
    EXPECT_FALSE(lines[1].testMode);  // written outside test mode too
}

TEST_F(VeyGameTest, SecondHostIsDestroyedOnWakingAndNothingStartsTwice) {
    host.Awake();
    ASSERT_TRUE(RunUntil([] { return g_order.size() == 2; }));
    VeyGame second;
    second.units = {&a};
    second.Awake();
    Frames(5);
    EXPECT_TRUE(second.destroyedAsDuplicate);
    EXPECT_EQ(VeyGame::instance, &host);
    EXPECT_EQ(g_order.size(), 2u);
    EXPECT_EQ(loads, 1);
}

TEST_F(VeyGameTest, GetMatchesTheExactClassOnly) {
    UnitBChild child;
    host.units = {&a, &child};
    host.Awake();
    EXPECT_EQ(VeyGame::Get<UnitA>(), &a);
    EXPECT_EQ(VeyGame::Get<UnitB>(), nullptr);
    EXPECT_EQ(VeyGame::Get<UnitBChild>(), &child);
}

TEST_F(VeyGameTest, PauseSavesThePlayerRecordResumeDoesNothing) {
    host.Awake();
    host.OnApplicationPause(true);
    host.OnApplicationPause(false);
    EXPECT_EQ(saves, 1);
}

TEST_F(VeyGameTest, InstanceRegistersTheSceneHostAndInitialisesAtOnce) {
    VeyGame::FindHostInScene = [this] { return &host; };
    EXPECT_EQ(VeyGame::Instance(), &host);
    VeyGame::FindHostInScene = nullptr;
    EXPECT_EQ(g_order, (std::vector<std::string>{"A:nodeps", "B"}));
}

TEST(LogManager, PrintsOnlyInTestMode) {
    LogManager::SetSink(nullptr);
    LogManager::ClearLines();
    LogManager::isTestMode = false;
    LogManager::Log("hidden");
    LogManager::LogAlways("always");
    LogManager::isTestMode = true;
    LogManager::Log("shown");
    LogManager::isTestMode = false;
    auto lines = LogManager::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "always");
    EXPECT_FALSE(lines[0].testMode);
    EXPECT_EQ(lines[1].text, "shown");
    EXPECT_TRUE(lines[1].testMode);
    LogManager::ClearLines();
}

TEST(ExecuteInUpdate, WorkerPostsDuringAPassRunOnceAndInOrder) {
    ExecuteInUpdate::Clear();
    std::vector<int> ran;
    std::atomic<bool> go{false};
    std::thread worker([&] {
        while (!go) std::this_thread::yield();
        for (int i = 100; i < 200; ++i) ExecuteInUpdate::ExecuteInNextFrame([&ran, i] { ran.push_back(i); });
    });
    ExecuteInUpdate::ExecuteInNextFrame([&] {
        go = true;
        ran.push_back(0);
        // Posted by a running action: runs in this same pass.
        ExecuteInUpdate::ExecuteInNextFrame([&] { ran.push_back(1); });
    });
    ExecuteInUpdate::ExecuteInNextFrame(nullptr);  // empty entries are skipped
    ExecuteInUpdate::RunPending();
    worker.join();
    ExecuteInUpdate::RunPending();
    ASSERT_EQ(ran.size(), 102u);
    EXPECT_EQ(ran[0], 0);
    std::vector<int> workerPart;
    for (int v : ran)
        if (v >= 100) workerPart.push_back(v);
    ASSERT_EQ(workerPart.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(workerPart[i], 100 + i);
    EXPECT_EQ(ExecuteInUpdate::Pending(), 0u);
}

}  // namespace
}  // namespace plexo
