/*
 * Checks how the host starts its units and how work from other threads reaches the update loop. A
 * waking host registers itself, loads the player record and starts a dependency check; when that
 * answers, it initialises the units in list order, whether the check succeeded or failed. Asking
 * for Instance before the host has registered takes a shorter path that initialises at once. The
 * units write to a shared order list, which lets the tests see both the sequence and any repeated
 * start.
 */
#include "services/VeyGame.h"

#include <atomic>
#include <thread>

#include "services/ExecuteInUpdate.h"
#include "services/ServiceFixture.h"

namespace plexo {
namespace {

// Shared by the unit classes below and cleared in SetUp, since it would otherwise carry entries
// from one test to the next.
std::vector<std::string> g_order;

class UnitA : public BaseVEYUnit {
public:
    void Init(bool test) override {
        isTest = test;
        // Records whether the dependency result was already known at Init, which tells a start
        // after the check from an early or failed one.
        g_order.push_back(std::string("A:") + (VeyGame::haveDependencies ? "deps" : "nodeps"));
    }
};
class UnitB : public BaseVEYUnit {
public:
    void Init(bool) override { g_order.push_back("B"); }
};
// Adds nothing to its base, so a lookup can differ between the two only by exact type.
class UnitBChild : public UnitB {};

class VeyGameTest : public testing::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        g_order.clear();
        a = Make<UnitA>("A");
        b = Make<UnitB>("B");
        VeyGame::LoadPlayerRecord = [this] { ++loads; };
        VeyGame::SavePlayerRecord = [this] { ++saves; };
    }
    void TearDown() override {
        // Both hooks are static and capture this, so they are cleared before the fixture goes
        // away.
        VeyGame::LoadPlayerRecord = nullptr;
        VeyGame::SavePlayerRecord = nullptr;
        ServiceFixture::TearDown();
    }
    VeyGame* Host(std::vector<BaseVEYUnit*> units, bool test = false) {
        // The list and the test flag are filled in through the setup callback, because waking the
        // host already uses them.
        return Make<VeyGame>("VeyGame", [&](VeyGame& h) {
            h.units = units;
            h.isTestMode = test;
        });
    }
    UnitA* a = nullptr;
    UnitB* b = nullptr;
    int loads = 0, saves = 0;
};

TEST_F(VeyGameTest, WakingHostLoadsTheRecordThenInitialisesUnitsInOrderAfterTheCheck) {
    VeyGame* host = Host({a, b}, /*test=*/true);
    EXPECT_EQ(VeyGame::instance, host);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(g_order.empty());  // the check answers on another thread first
    ASSERT_TRUE(RunUntil([] { return g_order.size() == 2; }));
    EXPECT_EQ(g_order, (std::vector<std::string>{"A:deps", "B"}));
    EXPECT_TRUE(a->isTest);
    EXPECT_TRUE(LogManager::isTestMode);
    EXPECT_TRUE(Logged("Check dependencies thanh cong"));
    EXPECT_TRUE(Logged("~~~~~~~~~~~~~~~~~ Check xong ---- haveDependencies = False"));
    EXPECT_TRUE(Logged("********************************** Init Firebase xong ---- haveDependencies = True"));
}

TEST_F(VeyGameTest, FailedDependenciesAreLoggedAndUnitsStillStart) {
    sdk::Sdk::Analytics().SetDependencyFailure(sdk::DependencyStatus::UnavailableUpdating);
    Host({a, b});
    ASSERT_TRUE(RunUntil([] { return g_order.size() == 2; }));
    // A failed check does not hold the units back; they start with haveDependencies false and have
    // to cope with that themselves.
    EXPECT_EQ(g_order, (std::vector<std::string>{"A:nodeps", "B"}));
    auto lines = LogManager::Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Could not resolve all Firebase dependencies: UnavailableUpdating");
    EXPECT_TRUE(lines[0].error);
    EXPECT_EQ(lines[1].text, "********************************** Init Firebase xong ---- haveDependencies = False");
    EXPECT_FALSE(lines[1].testMode);  // written outside test mode too
}

TEST_F(VeyGameTest, SecondHostIsDestroyedOnWakingAndNothingStartsTwice) {
    VeyGame* host = Host({a, b});
    ASSERT_TRUE(RunUntil([] { return g_order.size() == 2; }));
    // A reference that turns false when its object is destroyed; a raw pointer would dangle here
    // and could not be tested.
    engine::ObjectRef<VeyGame> second;
    Make<VeyGame>("VeyGame", [&](VeyGame& h) {
        second = &h;
        h.units = {a};
    });
    Frames(5);
    EXPECT_FALSE(second);
    EXPECT_EQ(VeyGame::instance, host);
    EXPECT_EQ(g_order.size(), 2u);
    // The duplicate must go away before it loads the record, or it could overwrite progress
    // already in memory.
    EXPECT_EQ(loads, 1);
}

TEST_F(VeyGameTest, GetMatchesTheExactClassOnly) {
    auto* child = Make<UnitBChild>("child");
    Host({a, child});
    EXPECT_EQ(VeyGame::Get<UnitA>(), a);
    // UnitBChild derives from UnitB, yet asking for the base finds nothing: the lookup does not
    // accept derived classes.
    EXPECT_EQ(VeyGame::Get<UnitB>(), nullptr);
    EXPECT_EQ(VeyGame::Get<UnitBChild>(), child);
}

TEST_F(VeyGameTest, PauseSavesThePlayerRecordResumeDoesNothing) {
    VeyGame* host = Host({a});
    host->OnApplicationPause(true);
    host->OnApplicationPause(false);
    EXPECT_EQ(saves, 1);
}

TEST_F(VeyGameTest, InstanceRegistersTheSceneHostAndInitialisesAtOnce) {
    VeyGame* host = Host({a, b});
    VeyGame::instance = nullptr;  // as if asked before it registered
    EXPECT_EQ(VeyGame::Instance(), host);
    // Init ran inside the Instance call, before the check had answered, hence "nodeps".
    EXPECT_EQ(g_order, (std::vector<std::string>{"A:nodeps", "B"}));
    Frames(30);
    EXPECT_EQ(g_order.size(), 2u);  // the check's answer does not start them again
}

TEST_F(VeyGameTest, LogManagerPrintsOnlyInTestMode) {
    LogManager::SetTestMode(false);
    LogManager::Log("hidden");
    LogManager::LogAlways("always");
    LogManager::SetTestMode(true);
    LogManager::Log("shown");
    LogManager::SetTestMode(false);
    auto lines = LogManager::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "always");
    EXPECT_FALSE(lines[0].testMode);
    EXPECT_EQ(lines[1].text, "shown");
    EXPECT_TRUE(lines[1].testMode);
}

TEST_F(VeyGameTest, WorkerPostsDuringAPassRunOnceAndInOrder) {
    std::vector<int> ran;
    std::atomic<bool> go{false};
    std::thread worker([&] {
        while (!go) std::this_thread::yield();
        for (int i = 100; i < 200; ++i) ExecuteInUpdate::ExecuteInNextFrame([&ran, i] { ran.push_back(i); });
    });
    ExecuteInUpdate::ExecuteInNextFrame([&] {
        // Releases the worker in the middle of the pass, so its posts compete with the queue being
        // run. The vector needs no lock because posted actions, and not the worker itself, write
        // to it.
        go = true;
        ran.push_back(0);
        // Posted by a running action: runs in this same pass.
        ExecuteInUpdate::ExecuteInNextFrame([&] { ran.push_back(1); });
    });
    ExecuteInUpdate::ExecuteInNextFrame(nullptr);  // empty entries are skipped
    Frame();
    worker.join();
    // Runs whatever the worker posted after the first pass had ended; joining first guarantees
    // that nothing more can arrive.
    Frame();
    ASSERT_EQ(ran.size(), 102u);
    EXPECT_EQ(ran[0], 0);
    // The worker's entries may fall before or after the 1, so only their order among themselves is
    // fixed. The total is 0, 1 and 100 posts, which makes 102.
    std::vector<int> workerPart;
    for (int v : ran)
        if (v >= 100) workerPart.push_back(v);
    ASSERT_EQ(workerPart.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(workerPart[i], 100 + i);
    EXPECT_EQ(ExecuteInUpdate::Pending(), 0u);
}

}  // namespace
}  // namespace plexo
