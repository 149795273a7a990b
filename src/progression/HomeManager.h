#pragma once
// The home screen between levels: coins, the hearts area, Play and Settings.
#include <string>

#include "game/GameObject.h"
#include "progression/Event.h"

namespace plexo {

class HomeManager : public GameObject {
public:
    ~HomeManager() override;

    // Once, when the scene starts: follows the wallet.
    void Start();
    // Hearts area shown iff difficulty > 0 or the current level >= 730.
    void SetupDifficultLevel(int level);
    void OpenHomeScene() { SetActive(true); }
    void CloseHomeScene() { SetActive(false); }
    // Buttons.
    void PlayButton();
    void Setting();

    void OnCoinChange(int value);

    bool heartZoneShown = false;
    std::string coinText;

private:
    Event<int32_t>::Id coinSub_ = 0;
};

}  // namespace plexo
