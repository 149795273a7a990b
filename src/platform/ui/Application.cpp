/*
 * Checks and records addresses, then passes each accepted one to the replacement handler if set,
 * else to the system opener if that is on. The opener starts one detached worker thread per
 * address, which spawns the program, waits for it and posts a failure to the main thread. Only the
 * two atomics are shared with the workers; the address list, pulse count and handlers have no
 * lock.
 */
#include "platform/ui/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

extern char** environ;

namespace plexo::ui {

namespace {
std::atomic<bool> g_systemOpener{false};
std::atomic<int> g_openersRunning{0};

// Starts `xdg-open URL` and waits for it, on a worker thread: xdg-open may
// take seconds to hand the address to a browser it first has to start. The
// child is always waited for, so none is left a zombie. A failure is logged
// on the main thread, as every other log line is.
void RunOpener(std::string url) {
    // argv takes pointers to writable characters, so the name is a local array, not a literal.
    char arg0[] = "xdg-open";
    char* argv[] = {arg0, url.data(), nullptr};
    pid_t pid = 0;
    std::string failure;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        failure = std::string("could not start xdg-open: ") + std::strerror(rc);
    } else {
        int status = 0;
        pid_t w = 0;
        do {
            w = waitpid(pid, &status, 0);
        } while (w < 0 && errno == EINTR);
        if (w == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            failure = "xdg-open ended with code " + std::to_string(WEXITSTATUS(status));
    }
    if (!failure.empty())
        engine::MainThreadQueue::Post([failure, url] { engine::Log::Warning("open address " + url + ": " + failure); });
    // Lowered last, so once the count is zero any warning has already been posted.
    g_openersRunning.fetch_sub(1);
}

void OpenWithSystem(std::string url) {
    // Raised before the thread starts, so a quick worker cannot lower it first; the catch takes it
    // back when no thread started.
    g_openersRunning.fetch_add(1);
    try {
        std::thread(RunOpener, std::move(url)).detach();
    } catch (const std::system_error& e) {
        g_openersRunning.fetch_sub(1);
        engine::Log::Warning(std::string("open address: no thread to start xdg-open: ") + e.what());
    }
}
}  // namespace

bool Application::IsAllowedUrl(std::string_view url) {
    // A leading '-' could be taken by xdg-open as an option.
    if (url.empty() || url.front() == '-' || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : {"https://", "http://", "market://"})
        if (url.substr(0, scheme.size()) == scheme && url.size() > scheme.size()) return true;
    return false;
}

void Application::UseSystemOpener(bool on) { g_systemOpener = on; }

bool Application::SystemOpenerOn() {
    if (const char* env = std::getenv("PLEXO_OPEN_URLS"); env && *env) {
        if (std::string_view(env) == "0") return false;
        if (std::string_view(env) == "1") return true;
    }
    return g_systemOpener;
}

int Application::OpenersRunning() { return g_openersRunning.load(); }

bool Application::OpenURL(std::string_view url) {
    if (!IsAllowedUrl(url)) return false;
    std::string u(url);
    opened_.push_back(u);
    if (openHandler) {
        openHandler(u);
        return true;
    }
    if (SystemOpenerOn()) OpenWithSystem(std::move(u));
    return true;
}

void Application::Vibrate(int ms) {
    ++vibrations_;
    if (vibrateHandler) vibrateHandler(ms);
}

void Application::Reset() {
    opened_.clear();
    vibrations_ = 0;
    openHandler = nullptr;
    vibrateHandler = nullptr;
}

}  // namespace plexo::ui
