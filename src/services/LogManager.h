#pragma once
// The service layer's logger. Chatty lines go through Log and appear only in
// test mode; lines that must always appear use LogAlways / LogError.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plexo {

class LogManager {
public:
    static inline bool isTestMode = false;

    // Written only when isTestMode is true.
    static void Log(std::string_view message);
    // Written whatever the mode.
    static void LogAlways(std::string_view message);
    static void LogError(std::string_view message);

    struct Line {
        std::string text;
        bool testMode = false;  // written through Log
        bool error = false;
    };
    // Every line written this run, in order (read by plexo-sim's state).
    static std::vector<Line> Lines();
    static void ClearLines();
    // Where lines go besides the in-memory list; default: standard error.
    static void SetSink(std::function<void(const Line&)> sink);
};

}  // namespace plexo
