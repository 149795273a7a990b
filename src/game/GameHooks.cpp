/*
 * Sends error lines to the installed hook, or to the engine log when none is set.
 */
#include "game/GameHooks.h"

#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"

namespace plexo {

void GameHooks::LogError(const std::string& line) {
    if (logError) {
        logError(line);
        return;
    }
    engine::Log::Error(line);
}

// Emptied hooks fall back to their defaults, so no callback outlives the scene that set it.
void GameHooks::Reset() {
    vibrate = nullptr;
    logEventLevelStart = nullptr;
    logEvent = nullptr;
    noInternet = nullptr;
    logError = nullptr;
}

namespace {
engine::ResetRegistry::Registration resetHooks("GameHooks", [] { GameHooks::Reset(); });
}  // namespace

}  // namespace plexo
