#pragma once
// The service layer's logger, on the engine log. Chatty lines go through Log
// and appear only in test mode (the engine's test-mode channel); lines that
// must always appear use LogAlways / LogError.
#include <string>
#include <string_view>
#include <vector>

namespace plexo {

class LogManager {
public:
    static inline bool isTestMode = false;
    // Sets isTestMode and the engine's test-mode channel together.
    static void SetTestMode(bool on);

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
    // Every line written this run, in order (the engine log's copy).
    static std::vector<Line> Lines();
};

}  // namespace plexo
