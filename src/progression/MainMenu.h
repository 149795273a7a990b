#pragma once
// The home screen's bottom bar: the add-lives button and the space kept for
// the banner ad.
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "progression/BasePopup.h"
#include "progression/Event.h"

namespace plexo::ui {
class Canvas;
}

namespace plexo {

class MainMenu : public BasePopup {
public:
    ~MainMenu() override;
    // Once: follows the banner height and the lives, shows the add-lives
    // button for the saved count, and makes room for a banner already known.
    void Start() override;
    void OpenPopup() override;
    void ClosePopup() override;
    // Button.
    void AddHeartButton();
    void OnLifeChange(int32_t value);
    // Keeps room for the banner: bannerHeight in screen pixels.
    void ConfigBannerHeight(float bannerHeight);
    // Canvas units per screen pixel for a scaler matching width (0) or height
    // (1) fully; any other match gives 0.
    static float CanvasScale(engine::Vec2 referenceResolution, float match, int screenWidth, int screenHeight);

    // The canvas's scaling settings, read when the banner height comes (the
    // match may have changed since the scene was made).
    engine::ObjectRef<ui::Canvas> canvasScaler;
    float bannerRectHeight = 0.0f;  // bannerRect
    float bannerRectY = 0.0f;
    float botHomeY = 0.0f;

    bool botHomeShown = false;
    bool addLivesButtonShown = false;

private:
    bool started_ = false;
    Event<int32_t>::Id lifeSub_ = 0;
    Event<float>::Id bannerSub_ = 0;
};

}  // namespace plexo
