/*
 * Posts actions from the main thread and from workers and checks that the main thread runs each
 * one once, in posting order. Any thread may call Post; the actions run only where RunPending is
 * called, which the engine does every frame. The last test covers the log's test mode.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/MainThreadQueue.h"

namespace plexo::engine::test {
namespace {

class QueueTest : public EngineTest {};

TEST_F(QueueTest, RunsInPostingOrderIncludingActionsPostedMeanwhile) {
    std::vector<int> order;
    MainThreadQueue::Post([&] {
        order.push_back(1);
        MainThreadQueue::Post([&] { order.push_back(3); });
    });
    MainThreadQueue::Post(nullptr);
    MainThreadQueue::Post([&] { order.push_back(2); });
    // Three, not four: the null action is dropped, and the one posted during the run is counted.
    // That one joins the end, so it runs after 2.
    EXPECT_EQ(MainThreadQueue::RunPending(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MainThreadQueue::PendingCount(), 0u);
}

TEST_F(QueueTest, AThrowingActionIsLoggedAndTheRestStillRun) {
    int ran = 0;
    MainThreadQueue::Post([] { throw std::runtime_error("queued failure"); });
    MainThreadQueue::Post([&] { ++ran; });
    MainThreadQueue::RunPending();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(LogHas("queued failure"));
}

TEST_F(QueueTest, WorkersPostingWhileTheQueueRunsLoseNothingAndRunNothingTwice) {
    constexpr int kThreads = 4, kPerThread = 5000;
    std::vector<std::atomic<int>> counts(kThreads * kPerThread);
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                // Gives every action its own counter: thread 2, action 7 is 10007. A lost action
                // leaves 0 and a repeated one gives 2.
                int id = t * kPerThread + i;
                MainThreadQueue::Post([&counts, id] { counts[static_cast<size_t>(id)]++; });
            }
            ++finished;
        });
    // Holds the workers until all are made, so that their posts overlap.
    go = true;
    // The main thread drains while the workers post, as frames would.
    while (finished < kThreads) MainThreadQueue::RunPending();
    for (auto& w : workers) w.join();
    // A worker may post after the loop's last drain and then report itself finished, so what is
    // left is run once more after the joins.
    MainThreadQueue::RunPending();
    for (size_t i = 0; i < counts.size(); ++i) ASSERT_EQ(counts[i].load(), 1) << "action " << i;
}

TEST_F(QueueTest, TheEngineRunsTheQueueEveryFrame) {
    int ran = 0;
    // Joined before the check, so the action is surely queued. The plain int is enough, as only
    // the main thread touches it.
    std::thread([&] { MainThreadQueue::Post([&] { ++ran; }); }).join();
    EXPECT_EQ(ran, 0);
    Frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(QueueTest, TestModeLinesAreWrittenOnlyWithTheSwitchOnAndMarked) {
    Log::Test("hidden");
    Log::SetTestMode(true);
    Log::Test("shown");
    Log::Info("always");
    auto lines = Log::Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "shown");
    EXPECT_TRUE(lines[0].testMode);
    EXPECT_FALSE(lines[1].testMode);
    // Test mode is shared state, so a reset must switch it off or it would leak into the next run.
    ResetRegistry::ResetAll();
    EXPECT_FALSE(Log::IsTestMode());
}

}  // namespace
}  // namespace plexo::engine::test
