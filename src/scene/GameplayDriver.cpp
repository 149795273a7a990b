/*
 * Plays the gameplay from code by feeding pointer positions and button states, then ticking the
 * engine so the behaviours react as they would to a player. Targets are found by projecting pins
 * and slots through the main camera. A full move is a press, a drag and a release, each given at
 * least one frame.
 */
#include "scene/GameplayDriver.h"

#include "game/BoardMath.h"
#include "game/Pin.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "scene/GameScene.h"

namespace plexo {

void GameplayDriver::Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Tick(kFrame);
}

void GameplayDriver::Seconds(float s) {
    // Adding 0.5 rounds to the nearest frame: 2.6 frames become 3, not 2.
    int n = static_cast<int>(s / kFrame + 0.5f);
    Frames(n);
}

engine::Vec2 GameplayDriver::PinScreenPoint(std::int32_t pinId) const {
    Pin* pin = scene_.pinManager->PinById(pinId);
    // An unknown id gives a default point and no error, so PressPin looks the pin up first.
    if (!pin) return {};
    engine::Vec3 s = scene_.mainCam->WorldToScreenPoint(pin->WorldPosition() + engine::Vec3{0, kPinHeadHeight, 0});
    return {s.x, s.y};
}

engine::Vec2 GameplayDriver::SlotScreenPoint(std::int32_t c, std::int32_t r) const {
    const NodeManager& b = *scene_.nodeManager;
    engine::Vec3 local = SlotPosition(c, r, b.x_offset, b.y_offset);
    // Going through the board's own transform keeps the point right when the board is turned.
    engine::Vec3 s = scene_.mainCam->WorldToScreenPoint(b.BoardToWorld(local));
    return {s.x, s.y};
}

bool GameplayDriver::PressPin(std::int32_t pinId, std::string* error) {
    Pin* pin = scene_.pinManager->PinById(pinId);
    if (!pin || !pin->node()->activeInHierarchy()) {
        if (error) *error = "no pin " + std::to_string(pinId) + " on the board";
        return false;
    }
    // The position goes in before the button, so the press already lands on the pin in that frame.
    engine::Input::FeedPointerPosition(PinScreenPoint(pinId));
    engine::Input::FeedButton(0, true);
    Frames(1);
    return true;
}

bool GameplayDriver::DragToSlot(std::int32_t c, std::int32_t r, std::string* error, int frames) {
    const NodeManager& b = *scene_.nodeManager;
    if (c < 0 || r < 0 || c >= b.X_max || r >= b.Y_max) {
        if (error) *error = "no slot " + std::to_string(c) + " " + std::to_string(r) + " on the board";
        return false;
    }
    const engine::Vec3 m = engine::Input::mousePosition();
    engine::Vec2 from{m.x, m.y}, to = SlotScreenPoint(c, r);
    frames = frames < 1 ? 1 : frames;
    for (int i = 1; i <= frames; ++i) {
        // With 4 frames the pointer stands at 0.25, 0.5, 0.75 and 1 of the way, so it ends on the
        // slot.
        float k = static_cast<float>(i) / static_cast<float>(frames);
        engine::Input::FeedPointerPosition(from + (to - from) * k);
        Frames(1);
    }
    // Let the held pin catch up with the finger for a few physics steps.
    Frames(6);
    return true;
}

void GameplayDriver::Release() {
    engine::Input::FeedButton(0, false);
    Frames(1);
}

bool GameplayDriver::MovePin(std::int32_t pinId, std::int32_t c, std::int32_t r, std::string* error) {
    if (!PressPin(pinId, error)) return false;
    if (!DragToSlot(c, r, error)) {
        // Lets go even when the slot is refused, so the button is not left held for the next move.
        Release();
        return false;
    }
    Release();
    // Waits at most 180 frames for the rope to settle. True means the input was played, not that
    // the pin reached the slot.
    for (int i = 0; i < 180 && scene_.voraManager->movingVora(); ++i) Frames(1);
    return true;
}

void GameplayDriver::Swipe(engine::Vec2 from, engine::Vec2 to) {
    engine::Input::FeedPointerPosition(from);
    engine::Input::FeedButton(0, true);
    Frames(1);
    engine::Input::FeedPointerPosition(to);
    Frames(1);
    engine::Input::FeedButton(0, false);
    Frames(1);
}

}  // namespace plexo
