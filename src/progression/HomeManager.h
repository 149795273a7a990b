#pragma once
// The home screen between levels: coins, the hearts area, Play and Settings.
#include <string>

#include "platform/engine/Behaviour.h"
#include "progression/Event.h"

namespace plexo {

// On the home screen's node: opening and closing the home screen shows and
// hides that node.
class HomeManager : public engine::Behaviour {
public:
    ~HomeManager() override;

    // Once, when the scene starts: follows the wallet.
    void Start() override;
    // Hearts area shown iff difficulty > 0 or the current level >= 730.
    void SetupDifficultLevel(int level);
    void OpenHomeScene();
    void CloseHomeScene();
    bool IsShown() const;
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
