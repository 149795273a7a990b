#pragma once
// The game's log, on spdlog. Info/Warning/Error always write; Test writes only
// while the test switch is on (the services' test-mode logger sits on it).
// Every written line is also kept in memory (plexo-sim shows them in `state`).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plexo::engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    bool testMode = false;  // written through the test-mode channel
    int64_t frame = 0;      // Time::frameCount when written
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // The test-mode channel: written (as Info) only while SetTestMode(true).
    static void Test(std::string_view text);

    static void SetTestMode(bool on);
    static bool IsTestMode();

    // Lines written so far, oldest first; at most kMaxKeptLines are kept.
    static constexpr size_t kMaxKeptLines = 20000;
    static std::vector<LogLine> Lines();
    static size_t LineCount();  // total written since the last ClearLines, including dropped ones
    static void ClearLines();

    // Also write to this file (appending); empty path stops file output.
    static void SetFile(const std::string& path);
    // stderr output can be silenced (the in-memory lines are still kept).
    static void SetStderr(bool on);

    // Handlers see every written line, on the thread that wrote it.
    using Handler = std::function<void(const LogLine&)>;
    static int AddHandler(Handler handler);
    static void RemoveHandler(int id);
};

}  // namespace plexo::engine
