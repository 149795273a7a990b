#pragma once
// The game as the engine runs it: the composition root's boot hooks build
// every scene object, Engine::Tick runs the frames, and the window feeds the
// engine's input, screen size and application events. Also the window's
// script mode, which runs plexo-sim's own script runner and commands with
// every frame drawn.
#include <functional>
#include <memory>
#include <string>

#include "app/core/FrameSource.h"
#include "app/core/Options.h"

namespace plexo::app {

class AudioDevice;

// Nothing (and a message) when no boot hook is linked in.
std::unique_ptr<FrameSource> MakeEngineSource(const Options& options, AudioDevice* audio, std::string* error);

// Draws one frame of the running game and shows it; with a path, also writes
// that frame's picture. Set by the window loop for script mode.
using Presenter = std::function<bool(const std::string& screenshotPath)>;

// True when the game registers its boot with the engine (the composition
// root's hooks are linked in).
bool EngineGameLinked();

// Points the remote-configuration service at --remote-config FILE (file://).
// False, with a message, when the file does not exist.
bool ApplyRemoteConfigOption(const Options& options, std::string* error);

// Addresses the game opens (privacy page, store page) go to the desktop's
// browser from now on, not only into the record of opened addresses.
void UseDesktopOpener();
// The More games previews decode with libmpv (window builds with the ad layer).
void UseDesktopPreviews();

// True when this build carries plexo-sim's runner.
bool HasSimRunner();
// Boots the game through the sim and runs the script, calling present after
// every frame. Returns the sim's exit code (0 ok, 1 failed, 2 bad script).
int RunSimScriptInWindow(const Options& options, int width, int height, Presenter present, std::string* error);

// Feeds one window event to the running game: the pointer (height: the
// drawable's, to flip y), typed text into the focused field, back, focus,
// pause. The interactive window and the script mode share it.
void FeedEngineEvent(const AppEvent& event, int height);
// Whether a text field of the game is shown, so the window turns text input on.
bool EngineWantsText();
// The game's sounds play through this device (nullptr: none); called each
// frame, as a restart of the game clears the hook.
void HookEngineSounds(AudioDevice* audio);
// What the game has been fed so far, for the window's own script checks.
struct EngineInputCounts {
    int pointerDowns = 0, pointerMoves = 0, pointerUps = 0, backsClosed = 0;
};
const EngineInputCounts& EngineInputSeen();

// The engine's screen density for a window of this size: a phone's screen
// (1080 x 1920 at 420 dpi) drawn at the window's size.
void MatchScreenDensity(int width, int height);
// Fills the draw list from the running engine scenes, and the overlay from
// the ad SDK (banners, the full-screen ad, the consent dialog).
void ReadEngineFrame(int width, int height, FrameDraw* out);
// Before a picture: waits briefly until the ads' pictures match their
// timeline (decoding runs beside the game), so a screenshot is repeatable.
void SettleEngineMedia();
// Ends the game's process-wide state while everything it refers to is still
// alive (as plexo-sim does before it exits), and flushes stored settings.
void ShutdownEngineGame();

// What the game shows now as JSON (state, open popups), for picture checks.
std::string DescribeEngineJson();

// The ad layer over the game (banners, the full-screen ad, the consent
// dialog): the centre of one of its controls in screen points (origin bottom
// left), by name ("close", "skip", "learn-more", "keep-watching",
// "close-anyway", "consent", "refuse", "banner"); false when it is not shown.
bool AdControlPoint(const std::string& control, float* x, float* y);
// Its last frame as JSON ("null" before the first).
std::string DescribeAdLayerJson();

}  // namespace plexo::app
