#pragma once
// The frame loop. Tick(realDeltaSeconds) runs one frame, in this order:
//   1. time advances (game time = real x timeScale, clamped at 1/3 s), input snapshot
//   2. Start of behaviours that have not started
//   3. physics steps due (fixed 0.02 s of game time each, 50 per game second at any
//      frame rate): FixedUpdate of every behaviour, then the physics-step hooks in
//      registration order (the rope solver steps and delivers its contacts there)
//   4. Update of every behaviour
//   5. routines resumed
//   6. tweens advanced
//   7. LateUpdate of every behaviour
//   8. late work: destroys, the main-thread queue, scene loads
#include <cstdint>
#include <functional>

namespace plexo::engine {

class Engine {
public:
    static void Tick(double realDeltaSeconds);
    // True while Tick runs (destroys and scene loads are deferred then).
    static bool InFrame();

    using PhysicsStepHook = std::function<void(float fixedDeltaTime)>;
    // Lower order runs first within a step; equal orders run in registration order.
    static int AddPhysicsStepHook(PhysicsStepHook hook, int order = 0);
    static void RemovePhysicsStepHook(int id);
    static int64_t physicsStepCount();
    // Drops the part of a physics step already waiting, so the next steps fall
    // on the same frames after this one whatever ran before (a level build:
    // a board then steps alike whenever it was built). At most one step's
    // worth of game time goes unsimulated.
    static void RealignPhysicsSteps();

    // Destroys every scene and node and clears routines, tweens and hooks
    // (part of ResetRegistry::ResetAll).
    static void Reset();
};

}  // namespace plexo::engine
