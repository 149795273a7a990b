// Kills a writing process at random moments and checks that the file always
// holds one whole generation: the last flushed one, or the one whose flush was
// under way. Never a mix, never an unreadable file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "TempDir.h"
#include "platform/storage/Settings.h"
#include "settings_crash_shape.h"

extern char** environ;

namespace plexo::storage::testing {
namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of the child's fd 3
};

Child Spawn(const std::filesystem::path& db, const char* mode) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Close the read end first: it may itself be fd 3.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    if (fds[1] != 3) posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string dbText = db.string();
    char* argv[] = {const_cast<char*>(SETTINGS_CRASH_CHILD), dbText.data(), const_cast<char*>(mode), nullptr};
    Child child;
    if (posix_spawn(&child.pid, SETTINGS_CRASH_CHILD, &actions, nullptr, argv, environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.out = fds[0];
    return child;
}

// Everything the child said, up to its end (the pipe closes when it dies).
std::string ReadAll(int fd) {
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

void KillAndReap(const Child& child) {
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
}

TEST(SettingsCrash, KilledWriterLeavesTheLastFlushOrTheOneUnderWay) {
    TempDir dir;
    const auto db = dir / "settings.db";
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayUs(0, 25000);
    std::int64_t previous = 0;  // generation found after the last kill
    std::int64_t highest = 0;
    int killsMidFlush = 0;
    for (int round = 0; round < 200; ++round) {
        Child child = Spawn(db, "generations");
        ASSERT_GT(child.pid, 0);
        // Non-blocking while the child runs, so a full pipe cannot stall it for long.
        fcntl(child.out, F_SETFL, fcntl(child.out, F_GETFL) | O_NONBLOCK);
        std::string said;
        char buf[4096];
        // Every other round the delay starts once the store is open, so the
        // writer makes progress however slow the machine starts processes;
        // the other rounds also catch it while opening.
        if (round % 2 == 1) {
            auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
                ssize_t n = read(child.out, buf, sizeof buf);
                if (n > 0) said.append(buf, static_cast<std::size_t>(n));
                else std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delayUs(random));
        while (std::chrono::steady_clock::now() < until) {
            ssize_t n = read(child.out, buf, sizeof buf);
            if (n > 0) said.append(buf, static_cast<std::size_t>(n));
            else std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        KillAndReap(child);
        fcntl(child.out, F_SETFL, fcntl(child.out, F_GETFL) & ~O_NONBLOCK);
        said += ReadAll(child.out);
        close(child.out);

        std::int64_t lastAfter = previous;
        std::int64_t lastBefore = previous;
        std::istringstream lines(said);
        std::string line;
        while (std::getline(lines, line)) {
            ASSERT_NE(line[0], 'L') << "child reported: " << line;
            ASSERT_NE(line[0], 'F') << "flush failed in the child: " << line;
            if (line.size() > 2 && line[0] == 'A') lastAfter = std::stoll(line.substr(2));
            if (line.size() > 2 && line[0] == 'B') lastBefore = std::stoll(line.substr(2));
            if (line.size() > 2 && line[0] == 'S') {
                ASSERT_EQ(std::stoll(line.substr(2)), previous);
            }
        }
        if (lastBefore != lastAfter) ++killsMidFlush;

        std::vector<std::string> logged;
        SetLogSink([&](std::string_view l) { logged.emplace_back(l); });
        {
            Settings settings(db);
            ASSERT_TRUE(settings.IsOpen());
            std::int64_t found = CheckGeneration(settings);
            ASSERT_TRUE(found == lastAfter || found == lastBefore)
                << "round " << round << ": found generation " << found << ", last flushed " << lastAfter
                << ", under way " << lastBefore;
            previous = found;
            highest = std::max(highest, found);
        }
        SetLogSink(nullptr);
        ASSERT_TRUE(logged.empty()) << logged.front();
    }
    // The test is only worth something if the writer really made progress and
    // was caught in the middle of flushes.
    EXPECT_GT(highest, 100);
    EXPECT_GT(killsMidFlush, 20);
    RecordProperty("generations", std::to_string(highest));
    RecordProperty("killsMidFlush", std::to_string(killsMidFlush));
}

TEST(SettingsCrash, WritesNotYetFlushedAreLostWholeWhenTheProcessDies) {
    TempDir dir;
    const auto db = dir / "settings.db";
    Child child = Spawn(db, "unflushed");
    ASSERT_GT(child.pid, 0);
    // Blocking reads: the child says "A 1", then "R" once generation 2 is set
    // and reads back in memory, then waits to be killed.
    std::string said;
    char buf[256];
    while (said.find("R\n") == std::string::npos) {
        ssize_t n = read(child.out, buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    KillAndReap(child);
    close(child.out);
    ASSERT_NE(said.find("A 1\nR\n"), std::string::npos) << said;
    Settings settings(db);
    EXPECT_EQ(CheckGeneration(settings), 1);
}

}  // namespace
}  // namespace plexo::storage::testing
