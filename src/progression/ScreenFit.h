#pragma once
// Small screen-fitting and animation components of the loading and home
// screens.
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"

namespace plexo::ui {
class RawImage;
class RectTransform;
}

namespace plexo {

// The loading background grows to 1700 x 2048 on screens wider than 21:32.
class CanvasLoadingScale : public engine::Behaviour {
public:
    static constexpr engine::Vec2 kWideSize{1700.0f, 2048.0f};
    ui::RectTransform* bgRect = nullptr;  // the loading background
    static bool NeedsWideBackground(int screenWidth, int screenHeight);
    void Start() override;
};

// Follows width on screens taller than twice their width, height otherwise.
class ScaleCanvas : public engine::Behaviour {
public:
    static float MatchFor(int screenWidth, int screenHeight);
    void OnEnable() override;
};

// Scrolls a raw image's texture sideways without end.
class UVAnim : public engine::Behaviour {
public:
    ui::RawImage* img = nullptr;  // its own raw image when unset
    float speed = 0.1f;
    float xOffset = 0.0f;
    void OnEnable() override;
    void Update() override;

private:
    bool taken_ = false;
    float uvRect_[4] = {0, 0, 1, 1};  // x, y, width, height as taken from the image
};

// The gameplay screen's room for the standard banner at the bottom: the
// booster bar stands on the banner's space (the same height the home screen
// keeps for it) and the board is seen between the level bar and the booster
// bar. With no banner taking room everything stays where it always was.
struct GameplayLayout {
    static constexpr float kBoosterBarY = 40.0f;       // canvas units above the banner space
    static constexpr float kBoosterBarHeight = 240.0f;
    static constexpr float kLevelBarHeight = 240.0f;
    static constexpr float kBoardGap = 20.0f;           // canvas units kept free above and below the board

    float boosterBarY = kBoosterBarY;  // the booster bar's anchored y
    float fieldOfView = 0.0f;          // the camera's, degrees
    float lensShiftY = 0.0f;           // the camera's lensShift.y

    // bannerSpace: canvas units kept for the banner (0: none); canvasScale:
    // canvas units per screen pixel; boardHeight: the board's extent on
    // screen's up axis in world units, seen from cameraDistance above its
    // centre with the board's own field of view.
    static GameplayLayout Fit(float bannerSpace, float canvasScale, int screenHeight, float fieldOfView,
                              float cameraDistance, float boardHeight);
};

// Spins about y at 100 degrees a second of game time.
class Rotate : public engine::Behaviour {
public:
    engine::Vec3 startAngles;
    float yAngle = 0.0f;
    void Start() override;
    void Update() override;
};

}  // namespace plexo
