#pragma once
// A fresh world holding the gameplay half of the Game scene with the level bar
// and the home screen, driven frame by frame: what the scene tests and the
// level tools play on. Making one resets every process-wide state first;
// dropping it tears the world down again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"

namespace plexo {

class HomeManager;
class ProgressionScene;
class TopUI;

class GameplayWorld {
public:
    enum class Screens {
        Bare,  // the level bar and the home screen as bare behaviours
        Full,  // the screens' half of the Game scene as the game builds it (popups, buttons)
    };

    // `currentLevel`: the record's level when the game manager starts (unset:
    // a first run's). The game manager's first frame has run on return.
    explicit GameplayWorld(std::optional<std::int32_t> currentLevel = std::nullopt, Screens screens = Screens::Bare);
    ~GameplayWorld();
    GameplayWorld(const GameplayWorld&) = delete;
    GameplayWorld& operator=(const GameplayWorld&) = delete;

    // Every process-wide value of the game and its screens back to a fresh start.
    static void ResetWorld();

    // With Screens::Full: presses the shown, uncovered button of that scene
    // name (as plexo-sim's `click`); false, with the reason, when it cannot.
    bool Click(const std::string& key, std::string* error = nullptr);
    // With Screens::Full: the button could be pressed now.
    bool Pressable(const std::string& key);

    TopUI* topUI = nullptr;
    HomeManager* home = nullptr;
    std::unique_ptr<GameScene> scene;
    std::unique_ptr<ProgressionScene> screens;  // Screens::Full only
    std::unique_ptr<GameplayDriver> driver;
};

}  // namespace plexo
