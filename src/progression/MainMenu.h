#pragma once
// The home screen's bottom bar: the add-lives button and the space kept for
// the banner ad.
#include "progression/BasePopup.h"
#include "progression/Event.h"

namespace plexo {

class MainMenu : public BasePopup {
public:
    ~MainMenu() override;
    void Start() override;
    void OpenPopup() override;
    void ClosePopup() override;
    // Button.
    void AddHeartButton();
    void OnLifeChange(int32_t value);

    bool botHomeShown = false;
    bool addLivesButtonShown = false;

private:
    Event<int32_t>::Id lifeSub_ = 0;
};

}  // namespace plexo
