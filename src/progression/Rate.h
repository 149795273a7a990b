#pragma once
// The rating prompt: the player picks stars; four or more open the store page.
#include <array>
#include <functional>
#include <string>

#include "platform/ui/Graphic.h"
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

    // The OK button's colour while no star is chosen (a scene value).
    ui::Color disableColor{0.6f, 0.6f, 0.6f, 1.0f};

    // What the popup shows: the star images (opaque white when chosen, clear
    // otherwise), the OK image and text's colour and whether OK takes presses.
    std::array<ui::Color, 5> stars{};
    ui::Color okColor = disableColor;
    bool okInteractable = false;

private:
    void ResetStars();
};

}  // namespace plexo
