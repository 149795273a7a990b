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

// Spins about y at 100 degrees a second of game time.
class Rotate : public engine::Behaviour {
public:
    engine::Vec3 startAngles;
    float yAngle = 0.0f;
    void Start() override;
    void Update() override;
};

}  // namespace plexo
