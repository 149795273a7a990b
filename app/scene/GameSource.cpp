#include "app/core/GameSource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/audio/AudioDevice.h"
#include "app/core/AssetPaths.h"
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
#include "scene/GameScene.h"
#ifdef PLEXO_APP_HAS_UI
#include "app/ui/UiReader.h"
#endif

namespace plexo::app {
namespace {

// Engines clamp one frame's game time so a long stall (a dragged window, a
// suspended laptop) never hands the rope solver a giant step.
constexpr float kMaxFrameTime = 1.0f / 3.0f;

class GameSource : public FrameSource {
public:
    GameSource(const Options& o, const std::string& assets, AudioDevice* audio) : audio_(audio) {
        GameLinks::assetRoot = assets;
        storage::Settings::SetDefaultDataDir(o.dataDir.empty() ? storage::DefaultDataDir()
                                                               : std::filesystem::path(o.dataDir));
        SoundManager::playHook = [this](SoundType, const std::string& clip) {
            if (audio_) audio_->Play(clip);
        };
        GameSceneDef def;
        def.screenWidth = float(o.width);
        def.screenHeight = float(o.height);
        scene_ = std::make_unique<GameScene>(def);
        scene_->Start();
        if (o.playLevel > 0) {
            // As the level picker opens a level, minus the transition.
            DataManager::data.currentLevel = o.playLevel;
            scene_->gameController.SetActive(true);
            GameplayController::LoadLevelSequence();
        }
    }
    ~GameSource() override {
        SoundManager::playHook = nullptr;
        scene_.reset();
        // Whatever the game stored goes to disk before the window closes.
        storage::Settings::ResetDefault();
    }

    void Frame(const std::vector<AppEvent>& events, float dt, int width, int height, FrameDraw* out) override {
        // The screen the game sees is the window's drawable, in pixels.
        engine::Screen::SetSize(width, height);
        scene_->def.screenWidth = float(width);
        scene_->def.screenHeight = float(height);
        scene_->mainCam.pixelWidth = float(width);
        scene_->mainCam.pixelHeight = float(height);
        for (const AppEvent& e : events) Feed(e, float(height));
        if (!paused_) scene_->Frame(std::clamp(dt, 0.0f, kMaxFrameTime));
        ReadBoard({&scene_->gameManager, &scene_->scissorsCut}, width, height, &out->board);
#ifdef PLEXO_APP_HAS_UI
        ReadUi(width, height, &out->ui);
#else
        out->ui.items.clear();
#endif
    }

private:
    void Feed(const AppEvent& e, float height) {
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
    std::unique_ptr<GameScene> scene_;
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<FrameSource> MakeGameSource(const Options& options, AudioDevice* audio, std::string* error) {
    std::string assets = FindAssetsDir(options.assetsDir, error);
    if (assets.empty()) return nullptr;
    return std::make_unique<GameSource>(options, assets, audio);
}

}  // namespace plexo::app
