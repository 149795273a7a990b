#pragma once
// The gameplay view: the board, the level bar and the booster bar.
#include "game/GameObject.h"

namespace plexo {

class GameplayController : public GameObject {
public:
    // Scene references: the level bar's buttons, the booster bar and the text under it.
    GameObject* setting = nullptr;
    GameObject* replay = nullptr;
    GameObject* botUI = nullptr;
    GameObject* botText = nullptr;

    GameplayController() {
        name = "GameplayController";
        SetActive(false);
    }
    void OpenGameplay();
    void CloseGameplay() { SetActive(false); }
    void SetUIForLevelOne();
    // The level load sequence: file choice, board, pins and ropes.
    static void LoadLevelSequence();
};

}  // namespace plexo
