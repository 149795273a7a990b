/*
 * Tests the settings store on real SQLite files, each in a temporary folder of its own. The usual
 * pattern is to write in an inner scope, let the store close, and open the file again to see what
 * really reached it. Other tests damage the file, lock it from a second connection or make writes
 * fail, then check what is logged, what stays in memory and what the file still holds. The log
 * sink, the default store, the file-size limit and the environment are shared by the whole
 * process, so a test that changes one must put it back or reset it.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/storage/MoveAside.h"
#include "platform/storage/Settings.h"

namespace plexo::storage::testing {
namespace {

// A file that is missing or cannot be opened reads as an empty string, so comparing with known
// contents also proves that the file exists.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what was there. The stream closes on return, so the bytes are in the file before a
// store opens it.
void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Matches by prefix, so a journal file moved along with its database would be counted as well.
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) found.push_back(entry.path());
    return found;
}

// Collects the store's error lines for the length of a test.
class CapturedLog {
public:
    CapturedLog() {
        // Copies each line, because a string_view does not own its text. The sink holds this
        // object's address, so the object must not be copied or moved while it is installed.
        SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Removes the sink before lines goes away. It does not bring back an earlier sink, so two of
    // these must not overlap.
    ~CapturedLog() { SetLogSink(nullptr); }
    bool Has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

TEST(Settings, ValuesOfEveryKindSurviveReopening) {
    TempDir dir;
    const std::string big(3 * 1024 * 1024, 'x');
    // The explicit length keeps the zero byte in the middle from ending the string. Nine covers
    // the eight written characters and the literal's own closing zero.
    const std::string binary("a\0b\xff\xfe\n'\"", 9);
    {
        Settings s(dir / "settings.db");
        ASSERT_TRUE(s.IsOpen());
        s.SetString("plexoData", R"({"currentLevel":12})");
        s.SetString("empty", "");
        s.SetString("big", big);
        s.SetString("binary", binary);
        // A key made of SQL must be treated as plain data; if it were pasted into a statement, the
        // values around it would be at risk.
        s.SetString("'; DROP TABLE settings; --", "key is data");
        s.SetInt("OpenGameCount", 7);
        s.SetInt("min32", std::numeric_limits<std::int32_t>::min());
        s.SetInt64("max64", std::numeric_limits<std::int64_t>::max());
        s.SetInt64("ticks", INT64_C(-8585000000000000000));
        s.SetFloat("loadingTime", 2.0f);
        s.SetFloat("third", 1.0f / 3.0f);
        // SQLite turns a NaN bound as a floating-point value into NULL, so this is the float that
        // a plain column would lose.
        s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s.SetFloat("inf", -std::numeric_limits<float>::infinity());
        ASSERT_TRUE(s.Flush());
    }
    Settings s(dir / "settings.db");
    EXPECT_EQ(s.GetString("plexoData"), R"({"currentLevel":12})");
    EXPECT_TRUE(s.HasKey("empty"));
    // An empty value is not a missing one: the default must not appear here.
    EXPECT_EQ(s.GetString("empty", "default"), "");
    EXPECT_EQ(s.GetString("big"), big);
    EXPECT_EQ(s.GetString("binary"), binary);
    EXPECT_EQ(s.GetString("'; DROP TABLE settings; --"), "key is data");
    EXPECT_EQ(s.GetInt("OpenGameCount"), 7);
    EXPECT_EQ(s.GetInt("min32"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(s.GetInt64("max64"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(s.GetInt64("ticks"), INT64_C(-8585000000000000000));
    EXPECT_EQ(s.GetFloat("loadingTime"), 2.0f);
    // Exact comparison is meant. A third has no exact binary form, so rounding on the way through
    // text would show up here.
    EXPECT_EQ(s.GetFloat("third"), 1.0f / 3.0f);
    // NaN is not equal to itself, so it needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
    EXPECT_EQ(s.GetFloat("inf"), -std::numeric_limits<float>::infinity());
}

TEST(Settings, ReadingAKeyAsAnotherKindGivesTheDefault) {
    // Opened without a path. The rules about kinds must hold for values that are only in memory.
    Settings s;
    s.SetString("text", "5");
    s.SetInt("int", 5);
    s.SetFloat("float", 5.0f);
    s.SetInt64("wide", INT64_C(1) << 40);
    // The text "5" is not parsed into a number; only the kind it was stored as counts.
    EXPECT_EQ(s.GetInt("text", -1), -1);
    EXPECT_EQ(s.GetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(s.GetString("float", "d"), "d");
    EXPECT_EQ(s.GetInt("wide", -1), -1);  // does not fit 32 bits
    EXPECT_EQ(s.GetInt64("int"), 5);      // 32 and 64 bits are one kind
    EXPECT_EQ(s.GetInt("missing", 42), 42);
    s.SetInt("text", 9);  // a key may change kind
    EXPECT_EQ(s.GetInt("text"), 9);
    EXPECT_EQ(s.GetString("text", "d"), "d");
}

TEST(Settings, PendingWritesAreVisibleAndReachTheFileOnlyAtFlush) {
    TempDir dir;
    Settings writer(dir / "settings.db");
    writer.SetInt("a", 1);
    EXPECT_EQ(writer.GetInt("a"), 1);
    EXPECT_TRUE(writer.HasPendingWrites());
    {
        // A second store on the same file sees only what was flushed, while the writer already
        // reads its own pending value.
        Settings reader(dir / "settings.db");
        EXPECT_FALSE(reader.HasKey("a"));
    }
    ASSERT_TRUE(writer.Flush());
    EXPECT_FALSE(writer.HasPendingWrites());
    Settings reader(dir / "settings.db");
    EXPECT_EQ(reader.GetInt("a"), 1);
}

TEST(Settings, DeleteKeyAndDeleteAll) {
    TempDir dir;
    {
        Settings s(dir / "settings.db");
        s.SetInt("keep", 1);
        s.SetInt("drop", 2);
        ASSERT_TRUE(s.Flush());
        s.DeleteKey("drop");
        // Deleting a key that does not exist must neither fail nor spoil the flush that follows.
        s.DeleteKey("never-there");
        EXPECT_FALSE(s.HasKey("drop"));
        EXPECT_TRUE(s.HasKey("keep"));
        s.SetInt("drop", 3);  // set again after delete, same flush
        EXPECT_EQ(s.GetInt("drop"), 3);
        // Deleted, set and deleted again before one flush: the last change has to win, and the
        // reopened store below checks that.
        s.DeleteKey("drop");
        ASSERT_TRUE(s.Flush());
    }
    {
        Settings s(dir / "settings.db");
        EXPECT_TRUE(s.HasKey("keep"));
        EXPECT_FALSE(s.HasKey("drop"));
        // The wipe is still pending when "after" is set, so the flush must clear the old rows
        // first and write the new one afterwards.
        s.DeleteAll();
        EXPECT_FALSE(s.HasKey("keep"));
        s.SetString("after", "x");  // written after the wipe, kept
        ASSERT_TRUE(s.Flush());
    }
    Settings s(dir / "settings.db");
    EXPECT_FALSE(s.HasKey("keep"));
    EXPECT_EQ(s.GetString("after"), "x");
}

TEST(Settings, ClosingFlushes) {
    TempDir dir;
    {
        Settings s(dir / "nested" / "folder" / "settings.db");  // folders are created
        // There is no Flush call here; the destructor alone has to bring the value to the file.
        s.SetString("k", "v");
    }
    Settings s(dir / "nested" / "folder" / "settings.db");
    EXPECT_EQ(s.GetString("k"), "v");
}

TEST(Settings, FileIsInWalMode) {
    TempDir dir;
    {
        Settings s(dir / "settings.db");
        s.SetInt("a", 1);
        ASSERT_TRUE(s.Flush());
    }
    // Asks through plain SQLite after the store has closed. WAL mode is recorded in the database
    // file, so a new connection reports it too.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    // The statement has to go first, because sqlite3_close refuses to close a connection that
    // still has one open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// One way of damaging a settings file. The name also becomes the test's name, so it may hold only
// characters that GoogleTest accepts there.
struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path& db);
};
// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

// 500 times 24 characters gives 12000 bytes, longer than a database header but without the SQLite
// signature at the start.
void Garbage(const std::filesystem::path& db) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "this is not a database. ";
    WriteFile(db, text);
}

// The first 16 bytes are the genuine signature, including its closing zero, so the file passes a
// check of the signature alone and fails on the header fields after it.
void HeaderThenGarbage(const std::filesystem::path& db) {
    std::string bytes("SQLite format 3\0", 16);
    bytes += std::string(8192, '\x5a');
    WriteFile(db, bytes);
}

// A real store whose pages after the first are overwritten.
void TrashedPages(const std::filesystem::path& db) {
    {
        // The scope closes the store before the bytes are read, so the content has moved from the
        // write-ahead log into the main file. 300 values of 200 bytes make 60000 bytes, enough to
        // fill many pages.
        Settings s(db);
        for (int i = 0; i < 300; ++i) s.SetString("key" + std::to_string(i), std::string(200, 'v'));
        ASSERT_TRUE(s.Flush());
    }
    std::string bytes = ReadFile(db);
    ASSERT_GT(bytes.size(), 8192u);
    // The first 4096 bytes stay intact, so the header still looks right and the damage shows only
    // further in. The pattern is not constant: byte 4096 becomes 0xa5 and byte 4097 becomes 0x26.
    for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ 0xa5);
    WriteFile(db, bytes);
}

// A database with a "settings" table of a shape this store cannot read.
void ForeignTable(const std::filesystem::path& db) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // The file itself is a healthy database; only the columns are wrong. The store must therefore
    // check more than whether SQLite can open it.
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE settings(name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

class SettingsDamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(SettingsDamagedFile, IsMovedAsideAndAFreshStoreWorks) {
    TempDir dir;
    const auto db = dir / "settings.db";
    GetParam().apply(db);
    // An ASSERT inside a helper only leaves that helper, so the test has to stop here by itself if
    // the damage could not be set up.
    if (HasFatalFailure()) return;
    // Kept for the end, where the file moved aside must match it byte for byte.
    const std::string damaged = ReadFile(db);
    // Installed after the damage is done, so lines from the store that TrashedPages opens are not
    // counted.
    CapturedLog log;
    {
        Settings s(db);
        EXPECT_TRUE(s.IsOpen());
        // TrashedPages did write key1, so this shows that the new store starts empty instead of
        // rescuing parts of the old one.
        EXPECT_FALSE(s.HasKey("key1"));
        ASSERT_EQ(log.lines.size(), 1u) << "one line with the cause and the new name";
        // Checks the start of the line only up to the bracket, because the cause inside it differs
        // from one kind of damage to another.
        EXPECT_EQ(log.lines[0].rfind("Settings: " + db.string() + " is not a readable settings database (", 0), 0u)
            << log.lines[0];
        EXPECT_NE(log.lines[0].find("); kept as " + db.string() + ".corrupt-"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(" and a fresh one started"), std::string::npos) << log.lines[0];
        // The error stays readable even though the store is open and working, so LastError says
        // nothing about whether it can be used.
        EXPECT_FALSE(s.LastError().empty());
        s.SetInt("fresh", 1);
        EXPECT_TRUE(s.Flush());
    }
    Settings s(db);
    EXPECT_EQ(s.GetInt("fresh"), 1);
    auto aside = MovedAside(dir.path());
    // Still one file after the second opening: the fresh store was accepted and not moved aside in
    // its turn.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), damaged);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsDamagedFile,
                         ::testing::Values(Damage{"Garbage", Garbage}, Damage{"HeaderThenGarbage", HeaderThenGarbage},
                                           Damage{"TrashedPages", TrashedPages},
                                           Damage{"ForeignTable", ForeignTable}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Damaged files are evidence: each keeps a name of its own and its journal
// files, however many turn up within one second.
TEST(MoveAsideDamaged, NeverReplacesAnEarlierCopyAndTakesTheJournalAlong) {
    TempDir dir;
    const auto db = dir / "events.db";
    std::vector<std::filesystem::path> targets;
    for (int round = 0; round < 3; ++round) {
        WriteFile(db, "db " + std::to_string(round));
        WriteFile(db.string() + "-wal", "wal " + std::to_string(round));
        WriteFile(db.string() + "-shm", "shm " + std::to_string(round));
        // Only round 1 has a rollback journal, so the move must also succeed when one of the side
        // files does not exist.
        if (round == 1) WriteFile(db.string() + "-journal", "journal 1");
        // The namespace is spelled out because the helper function above has the same name as this
        // result type.
        storage::MovedAside moved = MoveAsideDamaged(db);
        ASSERT_TRUE(moved.ok) << moved.error;
        EXPECT_EQ(moved.target.string().rfind(db.string() + ".corrupt-", 0), 0u) << moved.target;
        EXPECT_FALSE(std::filesystem::exists(db));
        EXPECT_FALSE(std::filesystem::exists(db.string() + "-wal"));
        EXPECT_FALSE(std::filesystem::exists(db.string() + "-shm"));
        EXPECT_FALSE(std::filesystem::exists(db.string() + "-journal"));
        EXPECT_EQ(ReadFile(moved.target), "db " + std::to_string(round));
        // The side files take the new database name plus their own suffix, so SQLite would still
        // find them beside the copy.
        EXPECT_EQ(ReadFile(moved.target.string() + "-wal"), "wal " + std::to_string(round));
        EXPECT_EQ(ReadFile(moved.target.string() + "-shm"), "shm " + std::to_string(round));
        if (round == 1) {
            EXPECT_EQ(ReadFile(moved.target.string() + "-journal"), "journal 1");
        }
        targets.push_back(moved.target);
    }
    // Every earlier copy is still there, untouched.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(ReadFile(targets[i]), "db " + std::to_string(i));
        // Compares each pair once: 0 with 1, 0 with 2 and 1 with 2.
        for (std::size_t j = i + 1; j < targets.size(); ++j) EXPECT_NE(targets[i], targets[j]);
    }
    // With nothing to move, the result is not ok and the error names the file.
    storage::MovedAside missing = MoveAsideDamaged(dir / "no-such.db");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("no-such.db"), std::string::npos) << missing.error;
}

TEST(Settings, FileLockedByAnotherProgramIsLeftAlone) {
    TempDir dir;
    const auto db = dir / "settings.db";
    {
        Settings s(db);
        s.SetString("plexoData", "progress");
        ASSERT_TRUE(s.Flush());
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // Exclusive mode takes its lock only when the file is used and then keeps it after the
    // statement ends, so the insert is what really locks the file. Its row is read back at the
    // end.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; INSERT OR REPLACE INTO settings VALUES('other', 1, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    CapturedLog log;
    {
        Settings s(db);  // waits about a second for the lock, then gives up
        EXPECT_FALSE(s.IsOpen());
        EXPECT_TRUE(log.Has("kept in memory only"));
        // A busy file is not a damaged one. Moving it aside would take the player's progress away
        // from the program that has it open.
        EXPECT_FALSE(log.Has("moving it aside"));
    }
    // Closing the connection releases the lock, so the same file opens normally below with both
    // rows in it.
    sqlite3_close(other);
    EXPECT_TRUE(MovedAside(dir.path()).empty());
    Settings s(db);
    EXPECT_EQ(s.GetString("plexoData"), "progress");
    EXPECT_EQ(s.GetInt("other"), 1);
}

TEST(Settings, UnusableLocationKeepsValuesInMemoryAndReportsFlushFailure) {
    TempDir dir;
    WriteFile(dir / "file", "x");  // a file where the folder should be
    CapturedLog log;
    // The parent of the database is a regular file, so the folder can neither be opened nor
    // created.
    Settings s(dir / "file" / "settings.db");
    EXPECT_FALSE(s.IsOpen());
    EXPECT_TRUE(log.Has("kept in memory only"));
    s.SetInt("a", 1);
    EXPECT_EQ(s.GetInt("a"), 1);
    // A path was asked for, so failing to write there is an error and the change stays pending.
    // The default store without a folder is different: its Flush succeeds.
    EXPECT_FALSE(s.Flush());
    EXPECT_TRUE(s.HasPendingWrites());
}

TEST(Settings, FailedFlushKeepsChangesAndTheNextFlushWritesThem) {
    TempDir dir;
    const auto db = dir / "settings.db";
    Settings s(db);
    s.SetString("before", "1");
    ASSERT_TRUE(s.Flush());

    // A file-size limit makes the writes fail the way a full disk does.
    struct sigaction ignore {}, old {};
    // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tight = saved;
    // 256 KiB is far below the 2 MiB value written next. Only the soft limit is lowered, so the
    // process may raise it again without special rights.
    tight.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    CapturedLog log;
    s.SetString("big", std::string(2 * 1024 * 1024, 'b'));
    s.SetInt("small", 5);
    // The result is kept and checked later, so the limit and the signal handler are back to normal
    // before any expectation runs.
    bool flushed = s.Flush();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_FALSE(flushed);
    EXPECT_TRUE(s.HasPendingWrites());
    EXPECT_TRUE(log.Has("kept for the next flush")) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(s.GetInt("small"), 5);
    {
        Settings other(db);  // the file still holds the last good flush, nothing of the failed one
        EXPECT_EQ(other.GetString("before"), "1");
        // "small" would have fitted under the limit by itself. Its absence shows that a flush goes
        // in whole or not at all.
        EXPECT_FALSE(other.HasKey("small"));
        EXPECT_FALSE(other.HasKey("big"));
    }
    // Nothing is set again in between, so this flush can only write what the failed one kept.
    ASSERT_TRUE(s.Flush());
    s.Close();
    Settings reopened(db);
    EXPECT_EQ(reopened.GetInt("small"), 5);
    EXPECT_EQ(reopened.GetString("big").size(), 2u * 1024 * 1024);
}

TEST(Settings, DefaultStoreOpensInTheDataFolderAndResets) {
    TempDir dir;
    Settings::SetDefaultDataDir(dir.path());
    // Drops a default store that may already be open, so the next call to Default opens one in the
    // folder just set.
    Settings::ResetDefault();
    Settings::Default().SetInt("OpenGameCount", 3);
    Settings::ResetDefault();  // closes, so it flushes
    {
        // Opens the file by its path, apart from the default store, to show that the reset wrote
        // it where it belongs.
        Settings s(dir / Settings::kFileName);
        EXPECT_EQ(s.GetInt("OpenGameCount"), 3);
    }
    EXPECT_EQ(Settings::Default().GetInt("OpenGameCount"), 3);

    Settings::SetDefaultDataDir({});  // memory only
    Settings::ResetDefault();
    EXPECT_FALSE(Settings::Default().HasKey("OpenGameCount"));
    Settings::Default().SetInt("x", 1);
    // Here memory only is the chosen setup, not a failure, so Flush reports success even though no
    // file is open.
    EXPECT_TRUE(Settings::Default().Flush());
    EXPECT_FALSE(Settings::Default().IsOpen());
    // Leaves no default store with this test's value behind for whatever runs next in the process.
    Settings::ResetDefault();
}

TEST(Settings, DefaultDataDirFollowsXdgThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied because setenv and unsetenv may overwrite or free the text that getenv points to.
    // Afterwards the old pointers serve only to tell set from unset.
    std::string savedXdg = oldXdg ? oldXdg : "";
    std::string savedHome = oldHome ? oldHome : "";
    // An absolute XDG_DATA_HOME wins over HOME. When it is unset or relative, the folder is
    // .local/share under HOME, so "relative/dir" gives the same result as no value.
    for (const Case& c : {Case{"/data/x", "/home/p", "/data/x/plexo-vora"},
                          Case{nullptr, "/home/p", "/home/p/.local/share/plexo-vora"},
                          Case{"relative/dir", "/home/p", "/home/p/.local/share/plexo-vora"}}) {
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        setenv("HOME", c.home, 1);
        EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.expected));
    }
    if (oldXdg) {
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace plexo::storage::testing
