// The local stores as the export's outbox: record ids made when recorded and
// kept for good, stores from before the export given ids once, batches read a
// bounded slice at a time, and the delivered mark.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "platform/sdk/EventStore.h"
#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

// A record id passes with exactly 32 characters, each a digit or a lowercase a to f, so uppercase
// hex or a dashed id fails.
bool IsHexId(const std::string& id) {
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Writes through one store, then reads the same file through a second one. Ids made up afresh at
// each open or each List call would differ between the two lists and fail the last loop.
TEST(EventOutbox, RecordIdsAreMadeOnceAndKeptAcrossReopen) {
    testing::TempDir dir("plexo_outbox");
    const std::string path = dir.File("events.db");
    std::vector<StoredEvent> first;
    {
        EventStore store(path);
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(store.Append("event", "e" + std::to_string(i), "{}"));
        first = store.List();
    }
    std::set<std::string> ids;
    for (const auto& e : first) {
        EXPECT_TRUE(IsHexId(e.recordId)) << e.recordId;
        EXPECT_FALSE(e.delivered);
        ids.insert(e.recordId);
    }
    // The set drops duplicates, so equal sizes mean that no two records share an id.
    EXPECT_EQ(ids.size(), first.size());
    EventStore again(path);
    auto second = again.List();
    // A fatal check, because the loop below indexes both lists by the same position.
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].recordId, first[i].recordId);
}

// Builds the old layout with plain SQLite, so that EventStore has to upgrade a file it did not
// create. Ids are then compared over two opens: an upgrade that ran again on the second would
// replace them.
TEST(EventOutbox, AStoreFromBeforeTheExportGetsIdsOnceAndKeepsItsRows) {
    testing::TempDir dir("plexo_outbox");
    const std::string path = dir.File("analytics.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // This events table has neither a record id nor a delivered column, so both values read
        // back later come from the upgrade.
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL;"
                               "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, "
                               "kind TEXT NOT NULL, name TEXT NOT NULL, payload TEXT NOT NULL);"
                               "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                               "INSERT INTO events (time, kind, name, payload) VALUES "
                               "('2026-01-01T10:00:00.000', 'event', 'level_start', '{\"level\":1}'),"
                               "('2026-01-01T10:01:00.000', 'event', 'level_end', '{\"level\":1,\"success\":1}'),"
                               "('2026-01-01T10:02:00.000', 'user_property', 'Level', '{\"value\":\"2\"}');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    std::vector<StoredEvent> migrated;
    {
        EventStore store(path);
        ASSERT_TRUE(store.IsOpen());
        // Taken before the Append below, so this snapshot holds just the three old rows while the
        // file ends up with four.
        migrated = store.List();
        // New records after the migration carry ids too, after the old rows.
        ASSERT_TRUE(store.Append("event", "level_start", R"({"level":2})"));
    }
    ASSERT_EQ(migrated.size(), 3u);
    EXPECT_EQ(migrated[0].name, "level_start");
    EXPECT_EQ(migrated[1].payload, R"({"level":1,"success":1})");
    EXPECT_EQ(migrated[2].time, "2026-01-01T10:02:00.000");
    std::set<std::string> ids;
    for (const auto& e : migrated) {
        EXPECT_TRUE(IsHexId(e.recordId)) << e.recordId;
        EXPECT_FALSE(e.delivered);
        ids.insert(e.recordId);
    }
    EXPECT_EQ(ids.size(), 3u);
    EventStore again(path);
    auto all = again.List();
    ASSERT_EQ(all.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(all[i].recordId, migrated[i].recordId) << "ids are made once";
    EXPECT_TRUE(IsHexId(all[3].recordId));
    // The id given to the new record must not repeat one handed out during the upgrade.
    EXPECT_FALSE(ids.count(all[3].recordId));
}

// Checks both limits of Pending, then that marked records leave the queue for this store and for
// another one opened on the same file.
TEST(EventOutbox, PendingIsABoundedSliceAndTheMarkSticks) {
    testing::TempDir dir("plexo_outbox");
    const std::string path = dir.File("events.db");
    EventStore store(path);
    const std::string big(1000, 'x');
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store.Append("event", "e" + std::to_string(i), "\"" + big + "\""));

    // Three records come to about 3,012 bytes and fit in 3,100, while a fourth would pass it. A
    // limit of 10 bytes still yields one record, so an oversized record cannot block the queue. A
    // count of 0 yields none.
    struct Case {
        std::size_t maxCount, maxBytes, expected;
    };
    // Each record is 1002 bytes of payload plus a 2-3 byte name.
    for (Case c : {Case{5, 1u << 20, 5}, Case{100, 3100, 3}, Case{100, 10, 1}, Case{0, 1u << 20, 0},
                   Case{100, 1u << 20, 20}}) {
        auto batch = store.Pending(c.maxCount, c.maxBytes);
        EXPECT_EQ(batch.size(), c.expected) << c.maxCount << " / " << c.maxBytes;
        // Every batch starts again at e0: reading with Pending takes nothing out of the queue, and
        // only MarkDelivered moves it on.
        for (std::size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(batch[i].name, "e" + std::to_string(i));
    }
    auto firstFive = store.Pending(5, 1u << 20);
    std::vector<std::int64_t> ids;
    for (const auto& e : firstFive) ids.push_back(e.id);
    ASSERT_TRUE(store.MarkDelivered(ids));
    EXPECT_EQ(store.CountRecords().pending, 15);
    EXPECT_EQ(store.CountRecords().delivered, 5);
    auto next = store.Pending(100, 1u << 20);
    ASSERT_EQ(next.size(), 15u);
    EXPECT_EQ(next.front().name, "e5");
    // The mark is on disk, not in memory.
    EventStore again(path);
    EXPECT_EQ(again.CountRecords().pending, 15);
    auto list = again.List();
    EXPECT_TRUE(list[4].delivered);
    EXPECT_FALSE(list[5].delivered);
    // The third argument is an id to start after. list[10] is e10, so the slice begins at e11
    // although e5 to e10 are still pending.
    EXPECT_EQ(again.Pending(100, 1u << 20, list[10].id).front().name, "e11");
}

}  // namespace
}  // namespace plexo::sdk
