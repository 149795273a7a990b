#include "game/GameHooks.h"

#include <cstdio>

namespace plexo {

void GameHooks::LogError(const std::string& line) {
    if (logError) {
        logError(line);
        return;
    }
    std::fprintf(stderr, "error: %s\n", line.c_str());
}

void GameHooks::Reset() {
    deltaTime = 1.0f / 60.0f;
    fixedDeltaTime = 0.02f;
    vibrate = nullptr;
    logEventLevelStart = nullptr;
    logEvent = nullptr;
    noInternet = nullptr;
    logError = nullptr;
}

}  // namespace plexo
