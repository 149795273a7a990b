#pragma once
#include <cstdint>
#include <string_view>

namespace plexo {

// The game state every input handler, popup and timer consults. The values
// travel (saved logs, sim output), so they never change.
enum class GameState : std::int32_t {
    Home = 0,
    Idle = 1,
    Play = 2,
    Win = 3,
    Lose = 4,  // declared only: no rule ever sets it
    TimeOut = 5,
    UseItem = 6,
};

constexpr std::string_view GameStateName(GameState s) {
    switch (s) {
        case GameState::Home: return "Home";
        case GameState::Idle: return "Idle";
        case GameState::Play: return "Play";
        case GameState::Win: return "Win";
        case GameState::Lose: return "Lose";
        case GameState::TimeOut: return "TimeOut";
        case GameState::UseItem: return "UseItem";
    }
    return "Unknown";
}

}  // namespace plexo
