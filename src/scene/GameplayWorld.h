#pragma once
// A fresh world holding the gameplay half of the Game scene with the level bar
// and the home screen, driven frame by frame: what the scene tests and the
// level tools play on. Making one resets every process-wide state first;
// dropping it tears the world down again.
#include <cstdint>
#include <memory>
#include <optional>

#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"

namespace plexo {

class HomeManager;
class TopUI;

class GameplayWorld {
public:
    // `currentLevel`: the record's level when the game manager starts (unset:
    // a first run's). The game manager's first frame has run on return.
    explicit GameplayWorld(std::optional<std::int32_t> currentLevel = std::nullopt);
    ~GameplayWorld();
    GameplayWorld(const GameplayWorld&) = delete;
    GameplayWorld& operator=(const GameplayWorld&) = delete;

    // Every process-wide value of the game and its screens back to a fresh start.
    static void ResetWorld();

    TopUI* topUI = nullptr;
    HomeManager* home = nullptr;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<GameplayDriver> driver;
};

}  // namespace plexo
