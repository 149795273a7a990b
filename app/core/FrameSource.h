#pragma once
// What the window shows and feeds: the real game (scene/GameSource) or the
// demo board. The window loop hands each source the frame's events and the
// drawable size, and gets back what to draw.
#include <string>
#include <vector>

#include "app/render/DrawList.h"
#include "app/window/SdlWindow.h"

namespace plexo::app {

class AudioDevice;

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Runs one frame of dt real seconds with these events, then describes it.
    virtual void Frame(const std::vector<AppEvent>& events, float dt, int width, int height, FrameDraw* out) = 0;
    // True once the source has nothing more to do (a finished script).
    virtual bool Finished() const { return false; }
    // Exit status when finished (a failed script check gives 1).
    virtual int ExitCode() const { return 0; }
    // A picture the source asks for now (a script's screenshot command), or "".
    virtual std::string TakeScreenshotRequest() { return {}; }
    // A JSON object of what the game shows now (its state, the open popups),
    // written next to each picture so a check knows what it should see.
    virtual std::string DescribeJson() const { return "{}"; }
    // Whether a text field has focus, so the window turns text input on.
    virtual bool WantsText() const { return false; }
};

}  // namespace plexo::app
