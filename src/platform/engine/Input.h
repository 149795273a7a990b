#pragma once
// Pointer input, snapshotted once per frame. The front end or plexo-sim feeds
// raw events with the Feed* calls at any time; the frame's view (button down
// this frame, held, up this frame, position) changes only at the snapshot that
// begins each frame. A touch is merged into mouse button 0, as the game reads
// only that. Positions are screen pixels with the origin at the BOTTOM-LEFT
// corner, x right, y up (front ends flip window y).
#include <vector>

#include "platform/engine/Math.h"

namespace plexo::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec3 mousePosition();  // z is 0
    static int touchCount();
    static Touch GetTouch(int index);  // index 0 only; a default Touch when none
    static bool anyKeyDown();          // any button pressed this frame

    // Raw events. Button numbers 0..2. A press and a release fed within one
    // frame still give a "down" frame followed by an "up" frame; the frame of a
    // press sees the pointer where it was pressed (events fed after a press wait
    // for the next frame).
    static void FeedPointerPosition(Vec2 screenPixels);
    static void FeedButton(int button, bool down);
    // Touch events feed button 0 and the pointer position as well.
    static void FeedTouch(int fingerId, TouchPhase phase, Vec2 screenPixels);

    // Called by the engine at the start of every frame.
    static void Snapshot();
    static void Reset();
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

}  // namespace plexo::engine
