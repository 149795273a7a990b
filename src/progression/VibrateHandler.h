#pragma once
// A short vibration pulse when the player's vibration switch is on.
namespace plexo {

struct VibrateHandler {
    static constexpr int pulseMs = 100;
    static bool isVibrate();
    static void isVibrate(bool v);
    static void Vibrate();
};

}  // namespace plexo
