#pragma once
// The primary pointer (mouse button 0 or the first touch) as the rope manager
// reads it each frame. The front end or plexo-sim fills it before the frame.
#include "platform/engine/Math.h"

namespace plexo {

struct GameInput {
    static inline bool down = false;      // pressed this frame
    static inline bool up = false;        // released this frame
    static inline bool held = false;      // currently pressed
    static inline engine::Vec2 position;  // pixels, origin bottom left

    static void Press(engine::Vec2 p) { down = true; held = true; position = p; }
    static void MoveTo(engine::Vec2 p) { position = p; }
    static void Release() { up = true; held = false; }
    // After each frame's updates.
    static void EndFrame() { down = false; up = false; }
    static void Reset() { down = up = held = false; position = {}; }
};

}  // namespace plexo
