#pragma once
// The service layer's read access to the player's current level. Every level
// rule of the ad layer compares against it at the moment of the call.
#include <functional>

namespace plexo {

class VeyLevelManager {
public:
    // The scene wires this to the player record's current level.
    static inline std::function<int()> CurrentLevelSource;
    static int CurrentLevel() { return CurrentLevelSource ? CurrentLevelSource() : 0; }
    // Writing has no effect.
    static void CurrentLevel(int) {}
};

}  // namespace plexo
