#pragma once
// The "Game" scene as the front ends boot it: the screens' half
// (ProgressionScene) and the gameplay half (GameScene), wired together. The
// boot function is registered with the engine's boot hooks (GameBoot.cpp), so
// plexo-sim and the desktop app build the game without knowing it.
namespace plexo {

class GameScene;
class ProgressionScene;

struct GameBoot {
    static GameScene* game();
    static ProgressionScene* screens();
};

}  // namespace plexo
