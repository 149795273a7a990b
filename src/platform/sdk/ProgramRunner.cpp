/*
 * Spawns a child with its standard output wired to a pipe, drains the pipe until end of output or
 * the deadline, then reaps the child and turns its wait status into an exit code. Failures come
 * back in the result, whose `started` stays false until the spawn succeeds. The program lookup is
 * separate: it tests for an executable and runs nothing.
 */
#include "platform/sdk/ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

extern char** environ;

namespace plexo::sdk {

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    ProgramResult result;
    if (argv.empty() || argv[0].empty()) return result;
    int out[2];
    // Both ends are close-on-exec, so the child keeps just the copy that dup2 puts on descriptor
    // 1, where the flag is cleared.
    if (::pipe2(out, O_CLOEXEC) != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (std::string& a : args) cargs.push_back(a.data());
    cargs.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ);
    // The parent's write end has to be closed as well: while it is open, read cannot report end of
    // output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return result;
    }
    result.started = true;

    // One deadline covers the whole run: with a limit of 10000 ms and 4000 ms used, the next poll
    // waits at most 6000 ms.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;
        const ssize_t got = ::read(out[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the program closed its output
        // Past 1 MiB the bytes are still read but dropped, so the child does not block on a full
        // pipe. The size is tested before appending, so the last chunk may overshoot by up to 4095
        // bytes.
        if (result.output.size() < (1u << 20)) result.output.append(buf, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    int status = 0;
    // A killed child is waited for too, otherwise it would remain a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!killed && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry is skipped, not taken as the current directory.
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace plexo::sdk
