#pragma once
// Drives the gameplay as a player would, for plexo-sim, tests and bots:
// pointer presses on pins, drags to slots, swipes, and frames of game time.
// Screen points are the engine's (pixels, origin at the bottom left).
#include <cstdint>
#include <string>

#include "platform/engine/Math.h"

namespace plexo {

class GameScene;

class GameplayDriver {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kPinHeadHeight = 1.2f;  // where a finger lands on a pin

    explicit GameplayDriver(GameScene& scene) : scene_(scene) {}

    void Frames(int n);
    void Seconds(float s);
    engine::Vec2 PinScreenPoint(std::int32_t pinId) const;
    engine::Vec2 SlotScreenPoint(std::int32_t column, std::int32_t row) const;
    // The pointer goes down on the pin this frame. False (with a reason) when
    // the pin does not exist or is hidden.
    bool PressPin(std::int32_t pinId, std::string* error = nullptr);
    // The held pointer moves to the slot's screen point over `frames` frames.
    bool DragToSlot(std::int32_t column, std::int32_t row, std::string* error = nullptr, int frames = 30);
    void Release();
    // Press, drag, release, then run until the pin has settled (at most 3 s).
    bool MovePin(std::int32_t pinId, std::int32_t column, std::int32_t row, std::string* error = nullptr);
    // Press, move, release in one frame each.
    void Swipe(engine::Vec2 from, engine::Vec2 to);

private:
    GameScene& scene_;
};

}  // namespace plexo
