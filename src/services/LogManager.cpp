/*
 * Passes lines on to the engine log and stores none itself; isTestMode decides whether Log writes,
 * and Log switches the engine's own channel on when needed.
 */
#include "services/LogManager.h"

#include "platform/engine/Log.h"

namespace plexo {

void LogManager::SetTestMode(bool on) {
    isTestMode = on;
    engine::Log::SetTestMode(on);
}

void LogManager::Log(std::string_view message) {
    if (!isTestMode) return;
    // Someone may have flipped only one of the two switches; ours decides.
    if (!engine::Log::IsTestMode()) engine::Log::SetTestMode(true);
    engine::Log::Test(message);
}

void LogManager::LogAlways(std::string_view message) { engine::Log::Info(message); }

void LogManager::LogError(std::string_view message) { engine::Log::Error(message); }

// Lines written straight to the engine log are listed too, and a warning comes out with error
// false.
std::vector<LogManager::Line> LogManager::Lines() {
    std::vector<Line> out;
    for (const auto& l : engine::Log::Lines())
        out.push_back({l.text, l.testMode, l.level == engine::LogLevel::Error});
    return out;
}

}  // namespace plexo
