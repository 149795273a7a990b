#pragma once
// Pointer hits on the UI. The topmost shown raycast target under a point takes
// the hit (higher canvas sorting order first, then later in the tree); a
// canvas group that does not block raycasts lets hits through its branch.
// The button that receives a hit is the first one on the hit node or above it.
// A branch under a RectMask is hit only inside the mask's rectangle.
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace plexo::ui {

class Button;
class Canvas;
class Graphic;

class EventSystem : public engine::Behaviour {
public:
    // The graphic hit at a screen point (pixels, origin bottom-left), or nullptr.
    static Graphic* Raycast(engine::Vec2 screenPoint);
    // The button that would take a press at the point (nullptr: none, or the
    // hit lands on something that is not a button).
    static Button* ButtonAt(engine::Vec2 screenPoint);
    static bool IsPointerOverUI(engine::Vec2 screenPoint);

    // The centre of a button's rectangle in screen pixels.
    static engine::Vec2 ScreenCenter(const Button* button);
    // Interactable and not covered at its centre: a player could press it now.
    static bool IsPressable(const Button* button);
    // Pressable buttons by key ("Class.Method [ARG]"), in tree order.
    static std::vector<Button*> PressableButtons();

    // Presses the pressable button with this key. On failure returns false and
    // says why in *error ("no button ...", "... is hidden", "... is covered by ...").
    static bool Click(const std::string& key, std::string* error = nullptr);

    // Every frame: a press and a release over the same interactable button clicks it.
    void Update() override;
    // The press of the current pointer began over the UI (gameplay ignores it).
    static bool pressStartedOverUI();
    // The current press clicks nothing on release (a scroll view took it as a drag).
    static void CancelPress();

    static void Reset();

    // Every canvas in the loaded scenes, in creation order.
    static std::vector<Canvas*>& Canvases();
};

}  // namespace plexo::ui
