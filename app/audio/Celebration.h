#pragma once
// The win popup's sounds, played by the window alone: a fanfare as the popup
// opens and a clink for each coin that lands on its counter. The game's own
// effects (SoundManager) stay as they are, so a headless run hears nothing new.
#include <cstdint>
#include <string>
#include <vector>

namespace plexo::app {

class CelebrationSounds {
public:
    static constexpr const char* kFanfare = "WinCelebration";
    static constexpr const char* kCoin = "CoinLanded";

    // One frame: is the win popup open, how often its coin counter has been
    // set so far (it is set once as the popup opens, then once per coin that
    // lands), and is the player's sound switch on. Returns the clips to start.
    std::vector<std::string> Step(bool winOpen, int32_t counterSets, bool soundOn);

private:
    bool open_ = false;
    int32_t seen_ = 0;
};

}  // namespace plexo::app
