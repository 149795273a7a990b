#include "platform/sdk/EventStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Log.h"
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

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ErrorLines() {
    std::vector<std::string> out;
    for (const auto& l : engine::Log::Lines())
        if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
}

// Every damaged copy is kept under a name of its own, with its journal files,
// and each move is told in one line with the cause and the new name.
TEST(EventStore, EveryDamagedFileIsKeptWithItsJournalAndReported) {
    testing::TempDir dir("plexo_store_bad");
    const std::string path = dir.File("events.db");
    std::vector<std::string> kept;
    for (int round = 0; round < 3; ++round) {
        const std::string damaged(4096, static_cast<char>('a' + round));
        std::ofstream(path, std::ios::binary) << damaged;
        std::ofstream(path + "-wal", std::ios::binary) << "wal " << round;
        std::ofstream(path + "-shm", std::ios::binary) << "shm " << round;
        engine::Log::ClearLines();
        EventStore store(path);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_TRUE(store.Append("event", "fresh", "{}"));
        EXPECT_EQ(store.List().size(), 1u);

        auto errors = ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << round;
        const std::string& line = errors[0];
        EXPECT_EQ(line.rfind("Event store: " + path + " is not a readable database (", 0), 0u) << line;
        const std::string mark = "; kept as ";
        auto at = line.find(mark);
        ASSERT_NE(at, std::string::npos) << line;
        auto end = line.find(" and a fresh one started", at);
        ASSERT_NE(end, std::string::npos) << line;
        const std::string target = line.substr(at + mark.size(), end - at - mark.size());
        EXPECT_EQ(target.rfind(path + ".corrupt-", 0), 0u) << target;
        EXPECT_EQ(Slurp(target), damaged) << "round " << round;
        // SQLite itself drops journal files it finds nothing in when the failed
        // connection closes; whatever is left goes with the copy, never stays
        // beside the fresh store (the helper's own test has the moving).
        for (const char* side : {"-wal", "-shm"}) {
            const std::string old = std::string(side + 1) + " " + std::to_string(round);
            EXPECT_NE(Slurp(path + side), old) << side;
            if (std::filesystem::exists(target + side)) {
                EXPECT_EQ(Slurp(target + side), old) << side;
            }
        }
        kept.push_back(target);
    }
    // Three damaged files in the same second: three names, none overwritten.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(std::unique(kept.begin(), kept.end()), kept.end());
    for (const auto& k : kept) EXPECT_TRUE(std::filesystem::exists(k)) << k;
}

// A store another program holds locked may be sound: it stays where it is.
TEST(EventStore, ALockedStoreIsLeftAloneWithALine) {
    testing::TempDir dir("plexo_store_locked");
    const std::string path = dir.File("events.db");
    {
        EventStore store(path);
        ASSERT_TRUE(store.Append("event", "kept", "{}"));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    engine::Log::ClearLines();
    {
        EventStore store(path);  // waits for the lock, then gives up
        EXPECT_FALSE(store.IsOpen());
        auto errors = ErrorLines();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("cannot open " + path), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];
    }
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
    EventStore again(path);
    ASSERT_EQ(again.List().size(), 1u);
    EXPECT_EQ(again.List()[0].name, "kept");
}

}  // namespace
}  // namespace plexo::sdk
