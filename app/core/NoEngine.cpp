// Stand-ins for builds without the engine-booted game or without plexo-sim's
// runner: the window then falls back to what it has.
#include "app/engine/EngineSource.h"

namespace plexo::app {

#ifndef PLEXO_APP_HAS_ENGINE_GAME
std::unique_ptr<FrameSource> MakeEngineSource(const Options&, AudioDevice*, std::string* error) {
    *error = "this build has no game scene linked in (run with --demo to see the renderer's test board)";
    return nullptr;
}
// Hides the board and empties both item lists, so a FrameDraw reused from an earlier frame keeps
// none of its old board or UI; the other fields stay as they were.
void ReadEngineFrame(int, int, FrameDraw* out) {
    out->board.visible = false;
    out->ui.items.clear();
    out->overlay.items.clear();
}
void SettleEngineMedia() {}
void MatchScreenDensity(int, int) {}
// On false the two output floats are left unwritten, so they may only be read after true.
bool AdControlPoint(const std::string&, float*, float*) { return false; }
std::string DescribeAdLayerJson() { return "null"; }
std::string DescribeEngineJson() { return "{}"; }
bool EngineGameLinked() { return false; }
void ShutdownEngineGame() {}
// Succeeds without reading the options or setting error.
bool ApplyRemoteConfigOption(const Options&, std::string*) { return true; }
void FeedEngineEvent(const AppEvent&, int) {}
bool EngineWantsText() { return false; }
void HookEngineSounds(AudioDevice*) {}
// The result is a reference, so the object is static and outlives the call.
const EngineInputCounts& EngineInputSeen() {
    static EngineInputCounts none;
    return none;
}
#endif

#ifndef PLEXO_APP_HAS_SIM
bool HasSimRunner() { return false; }
int RunSimScriptInWindow(const Options&, int, int, Presenter, std::string* error) {
    *error = "this build has no plexo-sim runner";
    return 2;
}
#endif

}  // namespace plexo::app
