/*
 * Sends each line to stderr, to an optional file, to a bounded list in memory and to registered
 * handlers. The public logging calls all end in Write, which does the output and the bookkeeping
 * under one mutex and calls the handlers after releasing it. The remaining methods change or read
 * the same shared state under that mutex.
 */
#include "platform/engine/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Internal.h"

namespace plexo::engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> stderrLogger;
    std::shared_ptr<spdlog::logger> fileLogger;
    bool toStderr = true;
    bool testMode = false;
    std::deque<LogLine> lines;
    size_t total = 0;
    std::map<int, Log::Handler> handlers;
    int nextHandler = 1;
};
// A function-local static, so code that logs during static initialisation finds it built.
LogState& L() {
    static LogState s;
    return s;
}
// Ends test mode and drops the handlers; kept lines, the log file and the stderr switch survive a
// reset.
ResetRegistry::Registration g_reset(
    "engine.log",
    [] {
        std::lock_guard lock(L().mutex);
        L().testMode = false;
        L().handlers.clear();
    },
    ResetRegistry::kEngineLate);

spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Any thread may call this. The mutex keeps a line in the same order in every output, but handlers
// of two threads may run at the same time.
void Write(LogLevel level, std::string_view text, bool testMode) {
    auto& s = L();
    LogLine line{level, std::string(text), testMode, FrameCountAnyThread()};
    std::vector<Log::Handler> handlers;
    {
        std::lock_guard lock(s.mutex);
        if (s.toStderr) {
            // Created at the first line written while stderr output is on, then reused.
            if (!s.stderrLogger) {
                s.stderrLogger = std::make_shared<spdlog::logger>("plexo", std::make_shared<spdlog::sinks::stderr_sink_mt>());
                s.stderrLogger->set_pattern("[%l] %v");
            }
            // The text goes in as an argument, not as the format, so braces in a message are
            // printed as they are.
            s.stderrLogger->log(ToSpd(level), "{}", text);
            // Flushed line by line, so the last messages are out even if the process dies next.
            s.stderrLogger->flush();
        }
        if (s.fileLogger) {
            s.fileLogger->log(ToSpd(level), "{}", text);
            s.fileLogger->flush();
        }
        s.lines.push_back(line);
        while (s.lines.size() > Log::kMaxKeptLines) s.lines.pop_front();
        ++s.total;
        // Copied so they can run without the lock: a handler may then log or remove itself without
        // deadlocking on this non-recursive mutex. One removed meanwhile may still get this line.
        // A handler that logs is called again for its own line and must stop that itself.
        for (auto& [id, h] : s.handlers) handlers.push_back(h);
    }
    for (auto& h : handlers)
        if (h) h(line);
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text, false); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text, false); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text, false); }
void Log::Test(std::string_view text) {
    // IsTestMode releases the mutex before Write takes it.
    if (IsTestMode()) Write(LogLevel::Info, text, true);
}

void Log::SetTestMode(bool on) {
    std::lock_guard lock(L().mutex);
    L().testMode = on;
}
bool Log::IsTestMode() {
    std::lock_guard lock(L().mutex);
    return L().testMode;
}

std::vector<LogLine> Log::Lines() {
    std::lock_guard lock(L().mutex);
    return {L().lines.begin(), L().lines.end()};
}
size_t Log::LineCount() {
    std::lock_guard lock(L().mutex);
    return L().total;
}
void Log::ClearLines() {
    std::lock_guard lock(L().mutex);
    L().lines.clear();
    L().total = 0;
}

void Log::SetFile(const std::string& path) {
    std::lock_guard lock(L().mutex);
    // The old file is let go first, so an empty path or a failed open leaves no file output.
    L().fileLogger.reset();
    if (path.empty()) return;
    try {
        // The false means do not truncate, so existing contents are kept.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        L().fileLogger = std::make_shared<spdlog::logger>("plexo-file", sink);
        L().fileLogger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    } catch (const std::exception&) {
        // No file log then; stderr and the in-memory lines still work.
    }
}

void Log::SetStderr(bool on) {
    std::lock_guard lock(L().mutex);
    L().toStderr = on;
}

int Log::AddHandler(Handler handler) {
    std::lock_guard lock(L().mutex);
    // Ids keep counting up across resets, so a stale id cannot remove a newer handler.
    int id = L().nextHandler++;
    L().handlers[id] = std::move(handler);
    return id;
}

void Log::RemoveHandler(int id) {
    std::lock_guard lock(L().mutex);
    L().handlers.erase(id);
}

}  // namespace plexo::engine
