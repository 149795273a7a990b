#include "platform/sdk/EventStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

TEST(EventStore, KeepsEventsInOrderAcrossReopen) {
    testing::TempDir dir("plexo_store");
    std::string path = dir.File("events.db");
    {
        EventStore store(path);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_TRUE(store.Append("event", "a", R"({"x":"1"})"));
        EXPECT_TRUE(store.Append("event", "b'; DROP TABLE events; --", "{}"));
        store.SetMeta("device_id", "abc");
    }
    EventStore again(path);
    auto events = again.List();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "a");
    EXPECT_EQ(events[0].payload, R"({"x":"1"})");
    EXPECT_EQ(events[1].name, "b'; DROP TABLE events; --");
    EXPECT_LT(events[0].id, events[1].id);
    EXPECT_EQ(again.GetMeta("device_id"), "abc");
    EXPECT_EQ(again.GetMeta("missing", "fallback"), "fallback");
}

TEST(EventStore, EventsWrittenBeforeACrashAreKept) {
    testing::TempDir dir("plexo_store_crash");
    std::string path = dir.File("events.db");
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // A process of its own that dies without closing anything.
        EventStore store(path);
        for (int i = 0; i < 3; ++i) store.Append("event", "e" + std::to_string(i), "{}");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EventStore after(path);
    auto events = after.List();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].name, "e2");
}

TEST(EventStore, DamagedFileIsMovedAsideAndANewStoreStarts) {
    testing::TempDir dir("plexo_store_bad");
    std::string path = dir.File("events.db");
    std::ofstream(path, std::ios::binary) << std::string(4096, '\x5a');
    EventStore store(path);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
    EXPECT_TRUE(store.Append("event", "fresh", "{}"));
    EXPECT_EQ(store.List().size(), 1u);
}

}  // namespace
}  // namespace plexo::sdk
