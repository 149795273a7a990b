// plexo-sim's runner inside the window: the sim boots the game and runs the
// script exactly as headless, and a behaviour that lives through every scene
// draws each frame at the end of the engine's frame. The window adds
// `screenshot FILE` and the sdl-* commands, which put events into SDL's own
// queue so they take the window's whole path (SDL, its translation, the game).
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>

#include "app/engine/EngineSource.h"
#include "app/window/EventInjector.h"
#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"
#include "sim/SimApi.h"
#include "sim/SimRuntime.h"
#include "sim/SimState.h"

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

// An event put into SDL's queue is read at the end of the next frame and seen
// by the game on the frame after: two frames make it visible to `expect`.
constexpr int kEventFrames = 2;

std::optional<InjectPhase> Phase(const std::string& s) {
    if (s == "down") return InjectPhase::Down;
    if (s == "move") return InjectPhase::Move;
    if (s == "up") return InjectPhase::Up;
    return std::nullopt;
}

sim::SimResult NeedsWindow() { return sim::SimResult::Fail("the sdl-* commands need the window"); }

sim::SimRegistration sdlKeyCmd(
    "sdl-key",
    [](const sim::SimArgs& a) {
        if (a.size() != 2) return sim::SimResult::Fail("usage: sdl-key escape|back|backspace|return");
        if (!CurrentPresenter()) return NeedsWindow();
        if (!InjectKey(a[1])) return sim::SimResult::Fail("sdl-key: no key named " + a[1]);
        sim::Sim::RunFrames(kEventFrames);
        return sim::SimResult::Ok("key " + a[1]);
    },
    "sdl-key escape|back|backspace|return  (window only) a key press through SDL's queue");

sim::SimRegistration sdlTextCmd(
    "sdl-text",
    [](const sim::SimArgs& a) {
        if (a.size() < 2) return sim::SimResult::Fail("usage: sdl-text TEXT");
        if (!CurrentPresenter()) return NeedsWindow();
        InjectText(a.Rest(1));
        sim::Sim::RunFrames(kEventFrames);
        return sim::SimResult::Ok("typed " + a.Rest(1));
    },
    "sdl-text TEXT  (window only) text typed on the keyboard, through SDL's queue");

sim::SimRegistration sdlTouchCmd(
    "sdl-touch",
    [](const sim::SimArgs& a) {
        auto phase = a.size() >= 4 ? Phase(a[1]) : std::nullopt;
        auto x = a.Number(2), y = a.Number(3);
        auto finger = a.size() == 5 ? a.Integer(4) : std::optional<int64_t>(1);
        if (!phase || !x || !y || !finger || a.size() > 5)
            return sim::SimResult::Fail("usage: sdl-touch down|move|up X Y [FINGER]");
        if (!CurrentPresenter()) return NeedsWindow();
        InjectTouch(*phase, float(*x), float(*y), *finger, engine::Screen::width(), engine::Screen::height());
        sim::Sim::RunFrames(kEventFrames);
        return sim::SimResult::Ok("finger " + std::to_string(*finger) + " " + a[1]);
    },
    "sdl-touch down|move|up X Y [FINGER]  (window only) a finger (default 1) at screen point X Y, with the mouse "
    "event SDL makes up from it");

sim::SimRegistration sdlMouseCmd(
    "sdl-mouse",
    [](const sim::SimArgs& a) {
        auto phase = a.size() == 4 ? Phase(a[1]) : std::nullopt;
        auto x = a.Number(2), y = a.Number(3);
        if (!phase || !x || !y) return sim::SimResult::Fail("usage: sdl-mouse down|move|up X Y");
        if (!CurrentPresenter()) return NeedsWindow();
        InjectMouse(*phase, float(*x), float(*y), engine::Screen::width(), engine::Screen::height());
        sim::Sim::RunFrames(kEventFrames);
        return sim::SimResult::Ok("mouse " + a[1]);
    },
    "sdl-mouse down|move|up X Y  (window only) mouse button 0 at screen point X Y");

// A button pressed as a player presses it: down and up at its centre, by a
// finger (sdl-tap) or the mouse (sdl-click).
sim::SimResult PressButton(const sim::SimArgs& a, bool touch) {
    if (a.size() < 2 || a.size() > 3) return sim::SimResult::Fail(std::string("usage: ") + a[0] + " NAME [ARG]");
    if (!CurrentPresenter()) return NeedsWindow();
    const std::string key = a.size() == 3 ? a[1] + " " + a[2] : a[1];
    ui::Button* button = nullptr;
    for (ui::Button* b : ui::EventSystem::PressableButtons())
        if (b->Key() == key) button = b;
    if (!button) return sim::SimResult::Fail(a[0] + ": no pressable button " + key + " now");
    const engine::Vec2 at = ui::EventSystem::ScreenCenter(button);
    const int w = engine::Screen::width(), h = engine::Screen::height();
    for (InjectPhase phase : {InjectPhase::Down, InjectPhase::Up}) {
        if (touch) InjectTouch(phase, at.x, at.y, 1, w, h);
        else InjectMouse(phase, at.x, at.y, w, h);
        sim::Sim::RunFrames(kEventFrames);
    }
    return sim::SimResult::Ok((touch ? "tapped " : "clicked ") + key);
}

sim::SimRegistration sdlTapCmd(
    "sdl-tap", [](const sim::SimArgs& a) { return PressButton(a, true); },
    "sdl-tap NAME [ARG]  (window only) a finger taps the button at its centre, through SDL's queue");
sim::SimRegistration sdlClickCmd(
    "sdl-click", [](const sim::SimArgs& a) { return PressButton(a, false); },
    "sdl-click NAME [ARG]  (window only) the mouse clicks the button at its centre, through SDL's queue");

// A pin dragged by a finger, as a player does it on the phone: down on the
// pin's head, 30 moves to the slot, up. A second finger may tap elsewhere
// meanwhile; only the first one drives the pointer.
sim::SimRegistration sdlTouchPinCmd(
    "sdl-touch-pin",
    [](const sim::SimArgs& a) {
        auto id = a.Integer(1), c = a.Integer(2), r = a.Integer(3);
        if (a.size() != 4 || !id || !c || !r) return sim::SimResult::Fail("usage: sdl-touch-pin ID COL ROW");
        if (!CurrentPresenter()) return NeedsWindow();
        GameScene* scene = GameScene::Current();
        if (!scene) return sim::SimResult::Fail("the game scene is not built");
        GameplayDriver d(*scene);
        const int w = engine::Screen::width(), h = engine::Screen::height();
        const engine::Vec2 from = d.PinScreenPoint(int32_t(*id));
        const engine::Vec2 to = d.SlotScreenPoint(int32_t(*c), int32_t(*r));
        InjectTouch(InjectPhase::Down, from.x, from.y, 1, w, h);
        sim::Sim::RunFrames(kEventFrames);
        constexpr int kSteps = 30;
        for (int i = 1; i <= kSteps; ++i) {
            const float k = float(i) / kSteps;
            InjectTouch(InjectPhase::Move, from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, 1, w, h);
            if (i == kSteps / 2) {
                // A second finger lands far from the pin and lifts again: ignored.
                InjectTouch(InjectPhase::Down, float(w) * 0.1f, float(h) * 0.1f, 2, w, h);
                InjectTouch(InjectPhase::Up, float(w) * 0.1f, float(h) * 0.1f, 2, w, h);
            }
            sim::Sim::RunFrames(1);
        }
        sim::Sim::RunFrames(6);  // the pin catches up with the finger
        InjectTouch(InjectPhase::Up, to.x, to.y, 1, w, h);
        sim::Sim::RunFrames(kEventFrames);
        return sim::SimResult::Ok("pin " + a[1] + " dragged by touch");
    },
    "sdl-touch-pin ID COL ROW  (window only) drag a pin to a slot with a finger, a second finger tapping meanwhile");

sim::SimRegistration sdlWindowCmd(
    "sdl-window",
    [](const sim::SimArgs& a) {
        if (a.size() != 2)
            return sim::SimResult::Fail("usage: sdl-window focus-lost|focus-gained|minimize|restore|hide|show|close");
        if (!CurrentPresenter()) return NeedsWindow();
        if (!InjectWindowEvent(a[1])) return sim::SimResult::Fail("sdl-window: no window event " + a[1]);
        sim::Sim::RunFrames(kEventFrames);
        return sim::SimResult::Ok("window " + a[1]);
    },
    "sdl-window focus-lost|focus-gained|minimize|restore|hide|show|close  (window only) a window event through SDL's "
    "queue; close saves as a player's close does and ends the run (exit code 130)");

// Frames held to the display's pace: a script's frames otherwise run as fast
// as they are drawn, which a video's sound (real time) cannot follow.
sim::SimRegistration watchCmd(
    "watch",
    [](const sim::SimArgs& a) {
        auto seconds = a.size() == 2 ? a.Number(1) : std::nullopt;
        if (!seconds || *seconds < 0 || *seconds > 600) return sim::SimResult::Fail("usage: watch SECONDS (at most 600)");
        if (!CurrentPresenter()) return NeedsWindow();
        const auto period = std::chrono::microseconds(16667);
        const int frames = int(*seconds * 60 + 0.5);
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            sim::Sim::RunFrames(1);
            next += period;
            std::this_thread::sleep_until(next);
        }
        return sim::SimResult::Ok("watched " + a[1] + " s");
    },
    "watch SECONDS  (window only) run frames for SECONDS, each held to 1/60 s of real time as a player's screen "
    "shows them (an ad's video and sound at their real pace)");

// A finger taps a control of the ad layer (a full-screen ad's close, skip or
// learn-more, the "are you sure" answers, the consent answers, a banner)
// at its centre, through SDL's queue like any other tap.
sim::SimRegistration sdlTapAdCmd(
    "sdl-tap-ad",
    [](const sim::SimArgs& a) {
        if (a.size() != 2)
            return sim::SimResult::Fail(
                "usage: sdl-tap-ad close|skip|learn-more|keep-watching|close-anyway|consent|refuse|banner");
        if (!CurrentPresenter()) return NeedsWindow();
        float x = 0, y = 0;
        if (!AdControlPoint(a[1], &x, &y)) return sim::SimResult::Fail("sdl-tap-ad: no ad control " + a[1] + " shown now");
        const int w = engine::Screen::width(), h = engine::Screen::height();
        for (InjectPhase phase : {InjectPhase::Down, InjectPhase::Up}) {
            InjectTouch(phase, x, y, 1, w, h);
            sim::Sim::RunFrames(kEventFrames);
        }
        return sim::SimResult::Ok("tapped the ad's " + a[1]);
    },
    "sdl-tap-ad CONTROL  (window only) a finger taps a control of the ad layer: close, skip, learn-more, "
    "keep-watching, close-anyway, consent, refuse, banner");

// What the window draws of the ad SDK: {modal, ad: {format, media rect,
// mediaDrawn, confirm} | null, consent, banners: [[x, y, w, h, id, drawn,
// picture x, y, w, h]], controls: [[x, y, w, h, name]], sound: {decodedSeconds,
// playing}} in window pixels, top-left origin.
sim::SimFieldRegistration adWindowField("adWindow", []() -> nlohmann::json {
    if (!CurrentPresenter()) return nullptr;
    return nlohmann::json::parse(DescribeAdLayerJson(), nullptr, false);
});

// What the game was fed through the window, and the application state it ended in.
sim::SimFieldRegistration windowField("window", []() -> nlohmann::json {
    if (!CurrentPresenter()) return nullptr;
    const EngineInputCounts& n = EngineInputSeen();
    return {{"pointerDowns", n.pointerDowns},
            {"pointerMoves", n.pointerMoves},
            {"pointerUps", n.pointerUps},
            {"backsClosed", n.backsClosed},
            {"textInput", EngineWantsText()},
            {"focused", engine::Application::isFocused()},
            {"paused", engine::Application::isPaused()}};
});

// The script's "# sim-options: ..." first line names this option.
bool ScriptAsks(const std::string& script, const char* option) {
    std::ifstream in(script);
    std::string first;
    if (!std::getline(in, first) || !first.starts_with("# sim-options:")) return false;
    std::istringstream words(first.substr(14));
    for (std::string w; words >> w;)
        if (w == option) return true;
    return false;
}
bool AsksToStartAtLoading(const std::string& script) { return ScriptAsks(script, "--from-loading"); }

}  // namespace

bool HasSimRunner() { return true; }

int RunSimScriptInWindow(const Options& o, int width, int height, Presenter present, std::string* error) {
    Options withScript = o;
    // The scenario runner's --test-mode, as the script's first line gives it.
    withScript.testMode = o.testMode || ScriptAsks(o.script, "--test-mode");
    if (!ApplyRemoteConfigOption(withScript, error)) return 2;
    std::ifstream in(o.script);
    if (!in) {
        *error = "cannot read the script " + o.script;
        return 2;
    }
    sim::SimOptions so;
    so.dataDir = o.dataDir.empty() ? (std::filesystem::temp_directory_path() / "plexo-vora-script").string() : o.dataDir;
    so.screenWidth = width;
    so.screenHeight = height;
    // As in plexo-sim, the script starts at home once the loading screen has
    // handed over (the window shows it meanwhile), unless it asks to start at
    // the loading screen: --from-loading, or the script's own first line
    // "# sim-options: --from-loading" that the scenario runner reads.
    so.fromLoading = o.fromLoading || AsksToStartAtLoading(o.script);
    CurrentPresenter() = std::move(present);
    UseDesktopOpener();
    UseDesktopPreviews();
    MatchScreenDensity(width, height);
    sim::Boot(so);
    int rc = sim::RunScript(in, o.script);
    CurrentPresenter() = nullptr;
    return rc;
}

}  // namespace plexo::app
