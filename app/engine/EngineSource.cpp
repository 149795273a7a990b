#include "app/engine/EngineSource.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/audio/AudioDevice.h"
#include "app/audio/Celebration.h"
#include "app/core/AssetPaths.h"
#include "app/game/BoardReader.h"
#include "app/ui/UiReader.h"
#include "platform/engine/Application.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/storage/Settings.h"
#include "game/GameManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "progression/DataManager.h"
#include "progression/PopupManager.h"
#include "progression/SoundManager.h"
#include "progression/WinPopup.h"
#ifdef PLEXO_APP_HAS_ADS
#include "app/ads/AdLayer.h"
#include "app/ads/PromoPictures.h"
#include "platform/sdk/MpvVideoPlayer.h"
#endif
#if __has_include("scene/ServiceHostBuilder.h")
#include "scene/ServiceHostBuilder.h"
#define PLEXO_APP_HAS_SERVICE_OVERRIDES 1
#endif

namespace plexo::app {
namespace {

EngineInputCounts g_counts;
AudioDevice* g_sound = nullptr;  // the device the game's sounds play through, if any

#ifdef PLEXO_APP_HAS_ADS
// The top of the home screen's bottom bar in screen pixels (origin bottom
// left), or 0 when it is not shown: the medium rectangle stands on it.
float BottomBarTop() {
    const engine::Node* bar = engine::FindByName("BotHome");
    if (!bar || !bar->activeInHierarchy()) return 0;
    const ui::Rect r = ui::RectTransform::VisibleRectOf(bar);
    const ui::Canvas* c = bar->GetBehaviourInParent<ui::Canvas>();
    return c ? c->CanvasToScreen(r.max()).y : 0;
}

// The ad SDK's banners, full-screen ads and consent dialog, over the game.
// Made with the first frame (its decoders draw into the window's context).
std::unique_ptr<PromoPictures>& Promo() {
    static std::unique_ptr<PromoPictures> pictures;
    return pictures;
}

std::unique_ptr<AdLayer>& Ads() {
    static std::unique_ptr<AdLayer> layer;
    return layer;
}
#endif

// The topmost shown text field takes the keyboard, as the sim's `type` has it.
ui::InputField* FocusedField() {
    auto shown = ui::InputField::Shown();
    return shown.empty() ? nullptr : shown.back();
}

std::string PopupClassName(PopupType t) {
    switch (t) {
        case PopupType::Win: return "WinPopup";
        case PopupType::TimeOut: return "TimeOut";
        case PopupType::Retry: return "RetryPopup";
        case PopupType::Settings: return "SettingPopup";
        case PopupType::Rate: return "Rate";
        case PopupType::GiveUp: return "GiveupPopup";
        case PopupType::NoHeartLeft: return "NoHeartLeft";
        case PopupType::PurchaseItem: return "PurchaseItemPopup";
        case PopupType::UnlockItem: return "UnlockItemPopup";
        case PopupType::SelectLevel: return "SelectLevel";
        default: return {};  // the main menu and the scene change are not closed by back
    }
}

// The phone's back button: the newest open popup closes as if its close
// button were tapped (so the popup's own closing rules run). Popups without
// one (the main menu, the scene change, the win popup) stay.
void PressBack() {
    const auto& open = PopupManager::OpenPopups();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        std::string cls = PopupClassName(*it);
        if (cls.empty()) continue;
        for (ui::Button* b : ui::EventSystem::PressableButtons()) {
            const std::string key = b->Key();
            if (key.rfind(cls + ".", 0) == 0 && key.find("Close") != std::string::npos) {
                ui::EventSystem::Click(key);
                ++g_counts.backsClosed;
                return;
            }
        }
        return;  // the newest closable popup has no close button now: nothing else closes under it
    }
}

// Enter in a field confirms it: the field's popup's own button that is not its close
// button (the level picker's Play).
void SubmitField(const ui::InputField& field) {
    const std::string cls = field.sceneName.substr(0, field.sceneName.find('.'));
    if (cls.empty()) return;
    for (ui::Button* b : ui::EventSystem::PressableButtons()) {
        const std::string key = b->Key();
        if (key.rfind(cls + ".", 0) == 0 && key.find("Close") == std::string::npos) {
            ui::EventSystem::Click(key);
            return;
        }
    }
}

void EraseLastCharacter(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}

class EngineSource : public FrameSource {
public:
    EngineSource(AudioDevice* audio, int playLevel) : audio_(audio), playLevel_(playLevel) { HookEngineSounds(audio_); }
    ~EngineSource() override { HookEngineSounds(nullptr); }
    std::string DescribeJson() const override { return DescribeEngineJson(); }
    bool WantsText() const override { return EngineWantsText(); }

    void Frame(const std::vector<AppEvent>& events, float dt, int width, int height, FrameDraw* out) override {
        engine::Screen::SetSize(width, height);
        MatchScreenDensity(width, height);
        HookEngineSounds(audio_);
        for (const AppEvent& e : events) {
            if (e.type == AppEventType::Paused) windowPaused_ = true;
            if (e.type == AppEventType::Resumed) windowPaused_ = false;
            FeedEngineEvent(e, height);
        }
        // A minimised window stops the game's clock. A pause the game gets
        // from elsewhere (a full-screen ad covering it) does not: the ad's
        // own timeline runs in the SDK's frame update. The engine clamps a
        // long frame itself (a third of a second).
        if (!windowPaused_) engine::Engine::Tick(std::max(0.0f, dt));
        // --play: once the home screen is up, open the level as the level picker does.
        if (playLevel_ > 0 && GameManager::Instance() && GameManager::gameState() == GameState::Home &&
            !PopupManager::IsOpen(PopupType::ChangeScene)) {
            DataManager::data.currentLevel = playLevel_;
            GameManager::Instance()->OpenGameplay();
            playLevel_ = 0;
        }
        if (audio_) {
            const auto found = PopupManager::popupDicts.find(PopupType::Win);
            const auto* win =
                found != PopupManager::popupDicts.end() ? dynamic_cast<const WinPopup*>(found->second) : nullptr;
            for (const std::string& clip : celebration_.Step(win && win->IsOpen(), win ? win->coinIconBounces : 0,
                                                             SoundManager::sound()))
                audio_->Play(clip);
        }
        ReadEngineFrame(width, height, out);
    }

private:
    CelebrationSounds celebration_;
    AudioDevice* audio_;
    int playLevel_ = 0;
    bool windowPaused_ = false;
};

}  // namespace

void FeedEngineEvent(const AppEvent& e, int height) {
#ifdef PLEXO_APP_HAS_ADS
    // A full-screen ad or the consent dialog takes the player's input; a tap
    // on a banner is the banner's.
    if (Ads() && Ads()->Consume(e)) return;
#endif
    // Window pixels have their origin at the top left; the engine's at the bottom left.
    engine::Vec2 p{e.x, float(height) - e.y};
    switch (e.type) {
        case AppEventType::PointerDown:
            engine::Input::FeedPointerPosition(p);
            engine::Input::FeedButton(0, true);
            ++g_counts.pointerDowns;
            break;
        case AppEventType::PointerMove:
            engine::Input::FeedPointerPosition(p);
            ++g_counts.pointerMoves;
            break;
        case AppEventType::PointerUp:
            engine::Input::FeedPointerPosition(p);
            engine::Input::FeedButton(0, false);
            ++g_counts.pointerUps;
            break;
        case AppEventType::Text:
            if (ui::InputField* f = FocusedField()) f->SetText(f->text + e.text);
            break;
        case AppEventType::Backspace:
            if (ui::InputField* f = FocusedField()) {
                std::string t = f->text;
                EraseLastCharacter(t);
                f->SetText(t);
            }
            break;
        case AppEventType::Submit:
            if (ui::InputField* f = FocusedField()) SubmitField(*f);
            break;
        case AppEventType::FocusLost: engine::Application::SetFocus(false); break;
        case AppEventType::FocusGained: engine::Application::SetFocus(true); break;
        case AppEventType::Paused: engine::Application::SetPaused(true); break;
        case AppEventType::Resumed: engine::Application::SetPaused(false); break;
        case AppEventType::Back: PressBack(); break;
        case AppEventType::Quit:
            // Closing the window is the phone going to the background for
            // good: the game saves as it does when paused, and the store is
            // written out now, whatever ends the process after this.
            if (!engine::Application::isPaused()) engine::Application::SetPaused(true);
            storage::Settings::Default().Flush();
            break;
        default: break;
    }
}

bool EngineWantsText() { return FocusedField() != nullptr; }

void HookEngineSounds(AudioDevice* audio) {
    g_sound = audio;
    if (!audio) {
        ui::AudioSource::device = nullptr;
        return;
    }
    // The game's audio sources play through the mixer. A restart of the game
    // clears the device with the rest of its state, so this runs each frame.
    if (!ui::AudioSource::device) ui::AudioSource::device = [audio](const std::string& clip) { audio->Play(clip); };
}

const EngineInputCounts& EngineInputSeen() { return g_counts; }

std::string DescribeEngineJson() {
    std::string popups;
    for (PopupType t : PopupManager::OpenPopups()) {
        popups += std::string(popups.empty() ? "" : ",") + "\"" + std::string(PopupTypeName(t)) + "\"";
    }
    std::string ads = "null";
#ifdef PLEXO_APP_HAS_ADS
    if (Ads()) ads = Ads()->DescribeJson();
#endif
    return "{\"gameState\":" + std::to_string(int(GameManager::gameState())) + ",\"popups\":[" + popups +
           "],\"ads\":" + ads + "}";
}

void MatchScreenDensity(int width, int height) {
    // The window is a phone's screen drawn smaller or larger: 1080 x 1920 at
    // 420 dpi, scaled with it, so a banner takes the share of the screen it
    // takes on that phone (a 300 x 250 dp rectangle fits, an adaptive banner
    // is as tall as its width says).
    const float k = std::min(float(width) / 1080.0f, float(height) / 1920.0f);
    if (k > 0) engine::Screen::SetDpi(420.0f * k);
}

void ReadEngineFrame(int width, int height, FrameDraw* out) {
    MatchScreenDensity(width, height);
    ReadBoard({}, width, height, &out->board);
    out->overlay.items.clear();
#ifdef PLEXO_APP_HAS_ADS
    if (!Promo()) Promo() = std::make_unique<PromoPictures>();
    Promo()->Advance();
    const UiPictureLookup pictures = [](const std::string& name) { return Promo()->Picture(name); };
    ReadUi(width, height, &out->ui, &pictures);
#else
    ReadUi(width, height, &out->ui);
#endif
#ifdef PLEXO_APP_HAS_ADS
    if (!Ads()) Ads() = std::make_unique<AdLayer>();
    Ads()->SetSound(g_sound);
    Ads()->Build(width, height, BottomBarTop(), &out->overlay);
#endif
}

bool AdControlPoint(const std::string& control, [[maybe_unused]] float* x, [[maybe_unused]] float* y) {
#ifdef PLEXO_APP_HAS_ADS
    if (!Ads()) return false;
    for (const AdControlRect& c : Ads()->Overlay().Controls()) {
        if (control != ToString(c.control)) continue;
        *x = c.x + c.w * 0.5f;
        *y = float(engine::Screen::height()) - (c.y + c.h * 0.5f);
        return true;
    }
#else
    (void)control;
#endif
    return false;
}

std::string DescribeAdLayerJson() {
#ifdef PLEXO_APP_HAS_ADS
    if (Ads()) return Ads()->DescribeJson();
#endif
    return "null";
}

void SettleEngineMedia() {
#ifdef PLEXO_APP_HAS_ADS
    if (Ads()) Ads()->Settle();
    if (Promo()) Promo()->Settle();
#endif
}

void ShutdownEngineGame() {
#ifdef PLEXO_APP_HAS_ADS
    if (Ads()) {
        Ads()->Shutdown();
        Ads().reset();
    }
    if (Promo()) {
        Promo()->Shutdown();
        Promo().reset();
    }
#endif
    engine::ResetRegistry::ResetAll();
    storage::Settings::ResetDefault();
}

bool EngineGameLinked() {
    // The window adds one hook of its own (script pictures) when it carries the sim.
    return engine::BootHooks::Count() > (HasSimRunner() ? 1 : 0);
}

bool ApplyRemoteConfigOption(const Options& o, std::string* error) {
    if (o.testMode) {
        // The host's test switch, as plexo-sim's --test-mode sets it.
        setenv("PLEXO_TEST_MODE", "1", 1);
#ifdef PLEXO_APP_HAS_SERVICE_OVERRIDES
        FrontEndServiceOverrides().isTestMode = true;
#endif
    }
    if (o.remoteConfig.empty()) return true;
    std::error_code ec;
    std::filesystem::path file = std::filesystem::absolute(o.remoteConfig, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        *error = "--remote-config: no file " + o.remoteConfig;
        return false;
    }
    // The remote-configuration service fetches from this file as it would from its server.
    std::string url = "file://" + file.string();
    setenv("PLEXO_REMOTE_CONFIG_URL", url.c_str(), 1);
#ifdef PLEXO_APP_HAS_SERVICE_OVERRIDES
    FrontEndServiceOverrides().remoteConfigUrl = url;
#endif
    return true;
}

void UseDesktopPreviews() {
#ifdef PLEXO_APP_HAS_ADS
    // The entry's player decodes without a picture and tells the panel when
    // the preview plays; the picture itself is PromoPictures' (see there).
    sdk::SetVideoPlayerFactory([] { return std::make_unique<sdk::MpvVideoPlayer>(); });
#endif
}

void UseDesktopOpener() {
    // The privacy and store pages open in the desktop's browser (xdg-open);
    // PLEXO_OPEN_URLS=0 keeps a CI or test run from starting one.
    ui::Application::UseSystemOpener(true);
}

std::unique_ptr<FrameSource> MakeEngineSource(const Options& o, AudioDevice* audio, std::string* error) {
    if (!ApplyRemoteConfigOption(o, error)) return nullptr;
    if (!EngineGameLinked()) {
        *error = "this build has no game scene linked in (run with --demo to see the renderer's test board)";
        return nullptr;
    }
    std::string assets = FindAssetsDir(o.assetsDir, error);
    if (assets.empty()) return nullptr;
    setenv("PLEXO_ASSET_DIR", assets.c_str(), 0);
    std::filesystem::path data = o.dataDir.empty() ? storage::DefaultDataDir() : std::filesystem::path(o.dataDir);
    engine::Screen::SetSize(o.width, o.height);
    MatchScreenDensity(o.width, o.height);
    engine::Application::SetPersistentDataPath(data.string());
    storage::Settings::SetDefaultDataDir(data);
    engine::BootOptions boot;
    boot.dataDir = data.string();
    boot.screenWidth = o.width;
    boot.screenHeight = o.height;
    boot.headless = false;
    auto source = std::make_unique<EngineSource>(audio, o.playLevel);
    UseDesktopOpener();
    UseDesktopPreviews();
    engine::BootHooks::RunAll(boot);
    return source;
}

}  // namespace plexo::app
