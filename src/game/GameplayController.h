#pragma once
// The gameplay view: the board, the level bar and the booster bar.
#include "platform/engine/Behaviour.h"

namespace plexo {

class GameplayController : public engine::Behaviour {
public:
    // Scene references: the level bar's buttons, the booster bar and the text
    // under it (the screens' objects).
    engine::Node* setting = nullptr;
    engine::Node* replay = nullptr;
    engine::Node* botUI = nullptr;
    engine::Node* botText = nullptr;

    void OpenGameplay();
    void CloseGameplay() { node()->SetActive(false); }
    void SetUIForLevelOne();
    // The level load sequence: file choice, board, pins and ropes.
    static void LoadLevelSequence();
    // The last load found its level file missing or broken: the board is
    // empty and the player's only move is home.
    static inline bool levelFileRefused = false;
};

}  // namespace plexo
