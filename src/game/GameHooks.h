#pragma once
// Seams to the parts of the game that live outside gameplay and are wired by
// the scene: vibration, analytics and the connectivity gate.
// Each hook has a safe default so the rules run alone in tests.
#include <cstdint>
#include <functional>
#include <string>

namespace plexo {

struct GameHooks {
    static inline std::function<void()> vibrate;
    static void Vibrate() {
        if (vibrate) vibrate();
    }
    // Analytics: the level start and the one-time milestones (named by their
    // EventName member name, so they reach attribution too).
    static inline std::function<void(std::int32_t level, const std::string& mode)> logEventLevelStart;
    static inline std::function<void(const std::string& eventName)> logEvent;
    // The connectivity gate's noInternet switch.
    static inline std::function<bool()> noInternet;
    // Errors a player never sees but a developer must (bad level files).
    static inline std::function<void(const std::string&)> logError;
    static void LogError(const std::string& line);

    static void Reset();
};

}  // namespace plexo
