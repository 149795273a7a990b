#pragma once
// The home screen's bottom bar: the add-lives button and the space kept for
// the banner ad.
#include "platform/engine/Math.h"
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
    // Keeps room for the banner: bannerHeight in screen pixels.
    void ConfigBannerHeight(float bannerHeight);
    // Canvas units per screen pixel for a scaler matching width (0) or height
    // (1) fully; any other match gives 0.
    static float CanvasScale(engine::Vec2 referenceResolution, float match, int screenWidth, int screenHeight);

    // The canvas's scaling settings (canvasScaler).
    engine::Vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    float bannerRectHeight = 0.0f;  // bannerRect
    float bannerRectY = 0.0f;
    float botHomeY = 0.0f;

    bool botHomeShown = false;
    bool addLivesButtonShown = false;

private:
    Event<int32_t>::Id lifeSub_ = 0;
};

}  // namespace plexo
