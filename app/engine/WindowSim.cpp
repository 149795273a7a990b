// plexo-sim's runner inside the window: the sim boots the game and runs the
// script exactly as headless, and a behaviour that lives through every scene
// draws each frame at the end of the engine's frame. The window adds one
// command, `screenshot FILE`.
#include <filesystem>
#include <fstream>

#include "app/engine/EngineSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "sim/SimApi.h"
#include "sim/SimRuntime.h"

namespace plexo::app {
namespace {

Presenter& CurrentPresenter() {
    static Presenter p;
    return p;
}

class PresentEachFrame : public engine::Behaviour {
public:
    void LateUpdate() override {
        if (CurrentPresenter()) CurrentPresenter()("");
    }
};

// Made at every boot (and again after a restart), after the game's own hooks.
engine::BootHooks::Registration presentHook(
    "window-present",
    [](const engine::BootOptions& o) {
        (void)o;
        if (!CurrentPresenter()) return;  // plain plexo-sim runs, or the interactive window
        engine::Node* n = engine::Node::Create("WindowPresenter");
        engine::DontDestroyOnLoad(n);
        n->AddBehaviour<PresentEachFrame>();
    },
    1000);

sim::SimRegistration screenshotCmd(
    "screenshot",
    [](const sim::SimArgs& a) {
        if (a.size() != 2) return sim::SimResult::Fail("usage: screenshot FILE");
        if (!CurrentPresenter()) return sim::SimResult::Fail("screenshot needs the window");
        if (!CurrentPresenter()(a[1])) return sim::SimResult::Fail("could not write " + a[1]);
        return sim::SimResult::Ok("screenshot " + a[1]);
    },
    "screenshot FILE  (window only) write a PNG of what the window shows now");

}  // namespace

bool HasSimRunner() { return true; }

int RunSimScriptInWindow(const Options& o, int width, int height, Presenter present, std::string* error) {
    if (!ApplyRemoteConfigOption(o, error)) return 2;
    std::ifstream in(o.script);
    if (!in) {
        *error = "cannot read the script " + o.script;
        return 2;
    }
    sim::SimOptions so;
    so.dataDir = o.dataDir.empty() ? (std::filesystem::temp_directory_path() / "plexo-vora-script").string() : o.dataDir;
    so.screenWidth = width;
    so.screenHeight = height;
    CurrentPresenter() = std::move(present);
    sim::Boot(so);
    int rc = sim::RunScript(in, o.script);
    CurrentPresenter() = nullptr;
    return rc;
}

}  // namespace plexo::app
