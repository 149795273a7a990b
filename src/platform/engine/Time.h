#pragma once
// Frame time as the game sees it. Game time = real time x timeScale, one
// frame's game time clamped at maximumDeltaTime (a long stall never feeds the
// solver a giant step). Inside a physics step deltaTime is fixedDeltaTime and
// time is the fixed-step clock, as behaviours' FixedUpdate expect.
#include <cstdint>

namespace plexo::engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    static float time();                    // game seconds since start (fixed-step clock inside a step)
    static double timeAsDouble();
    static float deltaTime();               // this frame's game seconds (fixedDeltaTime inside a step)
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float fixedTime();               // game time of the last physics step
    static float unscaledTime();            // real seconds since start, unscaled
    static double unscaledTimeAsDouble();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();    // same clock as unscaledTime
    static int64_t frameCount();            // frames begun so far (the first Tick makes it 1)
    static bool inFixedTimeStep();

    static float timeScale();
    static void SetTimeScale(float scale);  // negative values become 0

    // Stored for the front end; the engine itself runs at whatever rate Tick is called.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace plexo::engine
