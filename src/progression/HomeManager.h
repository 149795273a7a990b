#pragma once
// The home screen between levels.
namespace plexo {

class HomeManager {
public:
    virtual ~HomeManager() = default;

    // Hearts area shown iff difficulty > 0 or the current level >= 730.
    void SetupDifficultLevel(int level);
    void OpenHomeScene();
    void CloseHomeScene();
    void PlayButton();
    void Setting();
    void OnCoinChange(int value);

    bool heartZoneShown = false;
    bool shown = true;
};

}  // namespace plexo
