#pragma once
// The rating prompt: the player picks stars; four or more open the store page.
#include <array>
#include <functional>
#include <string>

#include "progression/BasePopup.h"

namespace plexo {

class Rate : public BasePopup {
public:
    // The app's store identifier (a setting of the build; PLEXO_APP_ID overrides).
    static inline std::string packageIdentifier = "com.vey.plexovora";
    static std::string StoreUrl();

    int32_t starNumb = 0;
    std::function<void()> onClose;

    void OpenPopup() override;
    void OpenWithAction(std::function<void()> nextAction, GameState nextState) override;
    void ClosePopup() override;
    // Buttons.
    void StarButton(int32_t numb);
    void OkButton();

    std::array<float, 5> starAlpha{};  // the star images
    bool okInteractable = false;       // the OK image and text: white when true, disableColor otherwise

private:
    void ResetStars();
};

}  // namespace plexo
