#pragma once
// A run as the front ends boot it: the first scene "Loading" (the service host
// and the loading screen), then the "Game" scene: the screens' half
// (ProgressionScene) and the gameplay half (GameScene), wired together. The
// boot function is registered with the engine's boot hooks (GameBoot.cpp), so
// plexo-sim and the desktop app build the game without knowing it.
namespace plexo {

class GameScene;
class ProgressionScene;

inline constexpr const char* kLoadingScene = "Loading";

struct GameBoot {
    // Null until "Game" is built (while the loading screen is up).
    static GameScene* game();
    // The loading screen is up and "Game" is not built yet.
    static bool loading();
    static ProgressionScene* screens();
};

}  // namespace plexo
