// The gameplay scene driven directly (GameScene::Frame), for trees where the
// game does not boot through the engine yet. Once it does, app/engine/ runs it.
#include "app/core/GameSource.h"
#if __has_include("scene/GameScene.h") && __has_include("game/GameObject.h")

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/audio/AudioDevice.h"
#include "app/core/AssetPaths.h"
#include "app/core/WindowScript.h"
#include "app/game/BoardReader.h"
#include "game/GameInput.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/LevelManager.h"
#include "platform/storage/Settings.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "platform/engine/Input.h"
#include "progression/SoundManager.h"
#include "progression/PopupManager.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"
#include "game/Pin.h"
#include "game/PinManager.h"
#include <fstream>
#include <sstream>
#ifdef PLEXO_APP_HAS_UI
#include "app/ui/UiReader.h"
#endif
// The screens' half of the scene (home, bars, popups) and its UI tree, when
// this build has them. Until the composition root offers one boot call for
// the whole "Game" scene, the window joins the two halves itself, the way the
// scene's own notes describe.
#if __has_include("scene/ProgressionSceneBuilder.h") && defined(PLEXO_APP_HAS_UI)
#define PLEXO_APP_HAS_SCREENS 1
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "scene/ProgressionSceneBuilder.h"
#endif

namespace plexo::app {
namespace {

// Engines clamp one frame's game time so a long stall (a dragged window, a
// suspended laptop) never hands the rope solver a giant step.
constexpr float kMaxFrameTime = 1.0f / 3.0f;

class GameSource : public FrameSource {
public:
    GameSource(const Options& o, const std::string& assets, std::vector<ScriptLine> script, AudioDevice* audio)
        : audio_(audio), script_(std::move(script)), scripted_(!o.script.empty()) {
        GameLinks::assetRoot = assets;
        storage::Settings::SetDefaultDataDir(o.dataDir.empty() ? storage::DefaultDataDir()
                                                               : std::filesystem::path(o.dataDir));
        SoundManager::playHook = [this](SoundType, const std::string& clip) {
            if (audio_) audio_->Play(clip);
        };
        GameSceneDef def;
        def.screenWidth = float(o.width);
        def.screenHeight = float(o.height);
        engine::Screen::SetSize(o.width, o.height);
        scene_ = std::make_unique<GameScene>(def);
#ifdef PLEXO_APP_HAS_SCREENS
        ProgressionSceneDef pd;
        pd.gameplayView = &scene_->gameController;
        pd.root = &scene_->root;
        pd.scissorsCut = &scene_->scissorsCut;
        pd.soundUnits = {{"PickPin", SoundType::PickPin},
                         {"CollectVora", SoundType::CollectVora},
                         {"ScissorsCut", SoundType::ScissorsCut},
                         {"FreezeTime", SoundType::FreezeTime}};
        screens_ = std::make_unique<ProgressionScene>(pd);
        scene_->gameManager.topUI = &screens_->topUI;
        scene_->gameManager.homeManager = &screens_->homeManager;
        engine::Node* canvasNode = engine::Node::Create("Canvas");
        canvasNode->AddBehaviour<ui::Canvas>();
        canvasNode->AddBehaviour<ui::EventSystem>();
        screens_->BuildUi(canvasNode);
        screens_->Start();
#endif
        scene_->Start();
        driver_ = std::make_unique<GameplayDriver>(*scene_);
        if (o.playLevel > 0) PlayLevel(o.playLevel);
    }

    std::string DescribeJson() const override {
        std::string popups;
        for (PopupType t : PopupManager::OpenPopups()) {
            popups += std::string(popups.empty() ? "" : ",") + "\"" + std::string(PopupTypeName(t)) + "\"";
        }
        return "{\"gameState\":" + std::to_string(int(GameManager::gameState())) + ",\"popups\":[" + popups + "]}";
    }

    bool Finished() const override { return finished_; }
    int ExitCode() const override { return exitCode_; }
    std::string TakeScreenshotRequest() override {
        std::string s = std::move(shot_);
        shot_.clear();
        return s;
    }
    ~GameSource() override {
        SoundManager::playHook = nullptr;
#ifdef PLEXO_APP_HAS_SCREENS
        screens_.reset();
#endif
        scene_.reset();
        // Whatever the game stored goes to disk before the window closes.
        storage::Settings::ResetDefault();
    }

    void Frame(const std::vector<AppEvent>& events, float dt, int width, int height, FrameDraw* out) override {
        // The screen the game sees is the window's drawable, in pixels.
        engine::Screen::SetSize(width, height);
        height_ = float(height);
        scene_->def.screenWidth = float(width);
        scene_->def.screenHeight = float(height);
        scene_->mainCam.pixelWidth = float(width);
        scene_->mainCam.pixelHeight = float(height);
        for (const AppEvent& e : events) {
            // A script owns the pointer; the window's own pointer would fight it.
            bool pointer = e.type == AppEventType::PointerDown || e.type == AppEventType::PointerMove ||
                           e.type == AppEventType::PointerUp;
            if (!(scripted_ && pointer)) Feed(e);
        }
        if (scripted_) {
            RunScript();
        } else if (!paused_) {
            Step(std::clamp(dt, 0.0f, kMaxFrameTime));
        }
        ReadBoard({&scene_->gameManager, &scene_->scissorsCut}, width, height, &out->board);
#ifdef PLEXO_APP_HAS_UI
        ReadUi(width, height, &out->ui);
#else
        out->ui.items.clear();
#endif
    }

private:
    // One frame of game time: the engine's behaviours (the UI's event system),
    // the gameplay scene, then the screens copy what they show into the UI.
    void Step(float dt) {
#ifdef PLEXO_APP_HAS_SCREENS
        engine::Engine::Tick(dt);
#endif
        scene_->Frame(dt);
#ifdef PLEXO_APP_HAS_SCREENS
        screens_->Sync();
#endif
    }

    void PlayLevel(int level) {
        DataManager::data.currentLevel = level;
#ifdef PLEXO_APP_HAS_SCREENS
        // As the level picker opens a level: through the scene change.
        scene_->gameManager.OpenGameplay();
#else
        // Without the screens there is no scene change to go through.
        scene_->gameController.SetActive(true);
        GameplayController::LoadLevelSequence();
#endif
    }

    // ---- the window script -------------------------------------------------
    void Fail(const ScriptLine& l, const std::string& why) {
        std::fprintf(stderr, "plexo-vora: script line %d: %s\n", l.number, why.c_str());
        exitCode_ = 1;
        finished_ = true;
    }

    static bool PopupByName(const std::string& name, PopupType* out) {
        for (int i = 0; i <= 14; ++i) {
            if (PopupTypeName(PopupType(i)) == name) {
                *out = PopupType(i);
                return true;
            }
        }
        return false;
    }

    // Feeds a pointer event given in game pixels (origin bottom left).
    void Pointer(AppEventType type, engine::Vec2 p) { Feed(AppEvent(type, p.x, height_ - p.y)); }

    void RunScript() {
        constexpr float kFrame = 1.0f / 60.0f;
        // Commands that take no game time run at once, up to the next one that
        // does (or a picture, which must show this very frame).
        while (!finished_ && busyFrames_ == 0 && dragFrames_ < 0 && waitPopupFrames_ == 0 && shot_.empty()) {
            if (next_ >= script_.size()) {
                finished_ = true;
                return;
            }
            const ScriptLine& l = script_[next_++];
            const std::string& c = l.words[0];
            auto num = [&](size_t i) { return std::stod(l.words[i]); };
            if (c == "frames") {
                busyFrames_ = std::max(0, int(num(1)));
            } else if (c == "wait") {
                busyFrames_ = std::max(0, int(std::lround(num(1) * 60.0)));
            } else if (c == "press") {
                Pointer(AppEventType::PointerDown, {float(num(1)), float(num(2))});
                busyFrames_ = 1;
            } else if (c == "move") {
                Pointer(AppEventType::PointerMove, {float(num(1)), float(num(2))});
                busyFrames_ = 1;
            } else if (c == "release") {
                Pointer(AppEventType::PointerUp, GameInput::position);
                busyFrames_ = 1;
            } else if (c == "press-pin") {
                Pin* pin = scene_->pinManager.PinById(int(num(1)));
                if (!pin || !pin->activeInHierarchy()) return Fail(l, "no shown pin " + l.words[1]);
                Pointer(AppEventType::PointerDown, driver_->PinScreenPoint(int(num(1))));
                busyFrames_ = 1;
            } else if (c == "play") {
                PlayLevel(int(num(1)));
            } else if (c == "click") {
#ifdef PLEXO_APP_HAS_SCREENS
                std::string key = l.words[1] + (l.words.size() > 2 ? " " + l.words[2] : "");
                std::string error;
                if (!ui::EventSystem::Click(key, &error)) return Fail(l, error);
                busyFrames_ = 1;
#else
                return Fail(l, "this build has no UI to click");
#endif
            } else if (c == "move-pin") {
                dragPin_ = int(num(1));
                dragCol_ = int(num(2));
                dragRow_ = int(num(3));
                Pin* pin = scene_->pinManager.PinById(dragPin_);
                if (!pin || !pin->activeInHierarchy()) return Fail(l, "no shown pin " + l.words[1]);
                dragFrom_ = driver_->PinScreenPoint(dragPin_);
                dragTo_ = driver_->SlotScreenPoint(dragCol_, dragRow_);
                Pointer(AppEventType::PointerDown, dragFrom_);
                dragFrames_ = 0;
            } else if (c == "wait-popup") {
                if (!PopupByName(l.words[1], &waitPopup_)) return Fail(l, "no popup type " + l.words[1]);
                waitPopupFrames_ = int(std::lround((l.words.size() > 2 ? num(2) : 10.0) * 60.0));
                waitLine_ = l;
            } else if (c == "expect-popup") {
                PopupType t;
                if (!PopupByName(l.words[1], &t)) return Fail(l, "no popup type " + l.words[1]);
                if (!PopupManager::IsOpen(t)) return Fail(l, "the " + l.words[1] + " popup is not open");
            } else if (c == "expect") {
                // The part of plexo-sim's expect a window script needs.
                if (l.words[1] != "/popups" || l.words[2] != "contains") {
                    return Fail(l, "this window build checks only \"expect /popups contains TYPE\"");
                }
                std::string want = l.words[3];
                if (want.size() >= 2 && want.front() == '"' && want.back() == '"') want = want.substr(1, want.size() - 2);
                PopupType t;
                if (!PopupByName(want, &t)) return Fail(l, "no popup type " + want);
                if (!PopupManager::IsOpen(t)) return Fail(l, "the " + want + " popup is not open");
            } else if (c == "screenshot") {
                shot_ = l.words[1];
                return;
            } else if (c == "quit" || c == "exit") {
                finished_ = true;
                return;
            }
        }
        if (finished_ || !shot_.empty()) return;
        if (dragFrames_ >= 0) {
            // The pointer travels to the slot over half a second, lets go, and the
            // pin is given up to 3 s to settle.
            constexpr int kTravel = 30, kSettle = 180;
            if (dragFrames_ < kTravel) {
                float k = float(dragFrames_ + 1) / float(kTravel);
                Pointer(AppEventType::PointerMove, dragFrom_ + (dragTo_ - dragFrom_) * k);
            } else if (dragFrames_ == kTravel) {
                Pointer(AppEventType::PointerUp, dragTo_);
            } else {
                Pin* pin = scene_->pinManager.PinById(dragPin_);
                if (!pin || (!pin->isPick && !pin->isPutDown) || dragFrames_ > kTravel + kSettle) dragFrames_ = -2;
            }
            if (dragFrames_ != -2) ++dragFrames_;
            if (dragFrames_ == -2) dragFrames_ = -1;
        }
        Step(kFrame);
        if (busyFrames_ > 0) --busyFrames_;
        if (waitPopupFrames_ > 0) {
            if (PopupManager::IsOpen(waitPopup_)) {
                waitPopupFrames_ = 0;
            } else if (--waitPopupFrames_ == 0) {
                Fail(waitLine_, "the " + std::string(PopupTypeName(waitPopup_)) + " popup did not open in time");
            }
        }
    }

    void Feed(const AppEvent& e) {
        const float height = height_;
        // Window pixels have their origin at the top left; the game's at the bottom left.
        engine::Vec2 p{e.x, height - e.y};
        switch (e.type) {
            case AppEventType::PointerDown:
                GameInput::Press(p);
                engine::Input::FeedPointerPosition(p);
                engine::Input::FeedButton(0, true);
                break;
            case AppEventType::PointerMove:
                GameInput::MoveTo(p);
                engine::Input::FeedPointerPosition(p);
                break;
            case AppEventType::PointerUp:
                GameInput::MoveTo(p);
                GameInput::Release();
                engine::Input::FeedPointerPosition(p);
                engine::Input::FeedButton(0, false);
                break;
            case AppEventType::FocusLost: scene_->gameManager.OnApplicationFocus(false); break;
            case AppEventType::FocusGained: scene_->gameManager.OnApplicationFocus(true); break;
            case AppEventType::Paused:
                paused_ = true;
                scene_->gameManager.OnApplicationPause(true);
                break;
            case AppEventType::Resumed:
                paused_ = false;
                scene_->gameManager.OnApplicationPause(false);
                break;
            case AppEventType::Quit:
                // A desktop quit is a phone going to the background for good:
                // the game saves as it does when paused.
                if (!paused_) scene_->gameManager.OnApplicationPause(true);
                paused_ = true;
                break;
            default: break;
        }
    }

    AudioDevice* audio_;
    std::vector<ScriptLine> script_;
    bool scripted_ = false;
    size_t next_ = 0;
    int busyFrames_ = 0;
    int dragFrames_ = -1, dragPin_ = 0, dragCol_ = 0, dragRow_ = 0;
    engine::Vec2 dragFrom_, dragTo_;
    int waitPopupFrames_ = 0;
    PopupType waitPopup_ = PopupType::Win;
    ScriptLine waitLine_;
    std::string shot_;
    bool finished_ = false;
    int exitCode_ = 0;
    float height_ = 1;
    std::unique_ptr<GameplayDriver> driver_;
    std::unique_ptr<GameScene> scene_;
#ifdef PLEXO_APP_HAS_SCREENS
    std::unique_ptr<ProgressionScene> screens_;
#endif
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<FrameSource> MakeGameSource(const Options& options, AudioDevice* audio, std::string* error) {
    std::string assets = FindAssetsDir(options.assetsDir, error);
    if (assets.empty()) return nullptr;
    std::vector<ScriptLine> script;
    if (!options.script.empty()) {
        std::ifstream f(options.script);
        if (!f) {
            *error = "cannot read the script " + options.script;
            return nullptr;
        }
        std::stringstream text;
        text << f.rdbuf();
        if (!ParseWindowScript(text.str(), &script, error)) {
            *error = options.script + ": " + *error;
            return nullptr;
        }
    }
    return std::make_unique<GameSource>(options, assets, std::move(script), audio);
}

}  // namespace plexo::app

#else
namespace plexo::app {
std::unique_ptr<FrameSource> MakeGameSource(const Options&, AudioDevice*, std::string* error) {
    *error = "this build has no game scene linked in (run with --demo to see the renderer's test board)";
    return nullptr;
}
}  // namespace plexo::app
#endif
