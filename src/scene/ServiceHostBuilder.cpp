/*
 * Assembles the tree of service units under one host node and ties it to the game through
 * callbacks, so neither layer holds the other directly. BuildServiceHost settles the effective
 * options first, then configures the outside services, sets the static hooks, loads the
 * attribution tables and only then creates the units, overlays and initialisation list. An awake
 * batch spans that last stage, so fields filled in after a unit is created are ready when it
 * wakes. ConnectGameManagerToServices covers the opposite direction: its callbacks look units up
 * when called. The two token tables live at file scope because the attribution unit keeps pointers
 * to them.
 */
#include "scene/ServiceHostBuilder.h"

#include <algorithm>
#include <vector>

#include "ads/VeyAdmob.h"
#include "ads/VeyAds.h"
#include "ads/VeyLevelManager.h"
#include "analytics/VeyAdjust.h"
#include "analytics/VeyAnalytics.h"
#include "analytics/VeyDefaultEvent.h"
#include "game/GameManager.h"
#include "notifications/VeyNotification.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Resources.h"
#include "platform/sdk/AdSdkDriver.h"
#include "platform/sdk/MainThread.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "services/ExecuteInUpdate.h"
#include "services/FileChecker.h"
#include "services/LogManager.h"
#include "services/RemoteConfigDefaults.h"
#include "services/ServiceSettings.h"
#include "services/VeyCrashlytics.h"
#include "services/VeyForceWifi.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {

namespace {

// Refilled and cleared by assignment, so their addresses stay the same and the pointers given to
// the attribution unit remain valid across rebuilds and resets.
AdjustEventTokenDB g_androidTokens;
AdjustEventTokenDB g_iosTokens;

// Starts from an empty table, so a missing asset leaves no entries behind from an earlier build.
void LoadTokens(AdjustEventTokenDB& db, const char* asset) {
    db = AdjustEventTokenDB{};
    if (auto text = engine::Resources::LoadText(asset)) {
        std::string error;
        std::vector<std::string> skipped;
        // A table that can't be parsed is logged as an error, while single bad entries are only
        // warned about and the rest of the table is kept.
        if (!AdjustEventTokenDB::TryFromJsonText(*text, db, &error, &skipped))
            LogManager::LogError(std::string("Attribution token table unreadable: ") + asset + ": " + error);
        for (const std::string& why : skipped)
            engine::Log::Warning(std::string("Attribution token table ") + asset + ": entry skipped: " + why);
    }
    // Runs on every path, including a missing or unreadable asset, so the table has always had its
    // load step before it is used.
    db.OnLoaded();
}

const engine::ResetRegistry::Registration g_reset("service host scene", [] {
    g_androidTokens = AdjustEventTokenDB{};
    g_iosTokens = AdjustEventTokenDB{};
});

// A full-screen view on the service canvas: a dimmed backdrop and a label.
engine::Node* Overlay(engine::Node* canvas, const char* name, const std::string& text, ui::Color backdrop,
                      ui::Text** labelOut = nullptr) {
    // Builds the backdrop as a stretched node with the label as its child, so switching the
    // returned node on or off shows or hides both.
    engine::Node* node = engine::Node::Create(name, canvas);
    node->AddBehaviour<ui::RectTransform>()->Stretch();
    auto* image = node->AddBehaviour<ui::Image>();
    image->color = backdrop;
    image->raycastTarget = true;  // blocks input beneath while shown
    engine::Node* labelNode = engine::Node::Create(std::string(name) + "Text", node);
    auto* rect = labelNode->AddBehaviour<ui::RectTransform>();
    rect->sizeDelta = {900.0f, 400.0f};
    auto* label = labelNode->AddBehaviour<ui::Text>();
    label->text = text;
    label->fontSize = 56.0f;
    // Starts hidden; whoever receives the node decides when it appears.
    node->SetActive(false);
    if (labelOut) *labelOut = label;
    return node;
}

// The adapter's scene values: every format served, the rectangle as the big
// banner until the configuration picks a kind, and the studio's unit ids
// (test builds use the SDK's sample ids instead).
void SetUpAdmob(VeyAdmob& a) {
    a.Network = AdsNetwork::admob;
    a.EnableBanner = true;
    // The one format switched off here, although its unit id is still filled in below.
    a.EnableCollapsibleBanner = false;
    a.EnableRectangleBanner = true;
    a.EnableInterstitial = true;
    a.EnableRewardVideo = true;
    a.EnableAppOpen = true;
    a.EnableRewardedInterstitial = true;
    // Derives both platform ids from one name: "banner" becomes "plexo-vora/android/banner" and
    // "plexo-vora/ios/banner".
    auto unit = [](AdsUnit& u, const char* name) {
        u.Android = std::string("plexo-vora/android/") + name;
        u.IOS = std::string("plexo-vora/ios/") + name;
    };
    unit(a.BannerID, "banner");
    unit(a.CollapsibleBannerID, "collapsible_banner");
    unit(a.rectangleBannerId, "rectangle_banner");
    unit(a.InterstitialID, "interstitial");
    unit(a.RewardVideoID, "rewarded");
    unit(a.AppOpenID, "app_open");
    unit(a.RewardedInterstitialID, "rewarded_interstitial");
    // The adapter's expiry events go out through the analytics unit; its
    // banner height reaches the main menu through the game's announcement.
    VeyAdmob::logAnalyticsEvent = [](const std::string& name) {
        // Looked up per event rather than captured, so the static hook holds no pointer to a unit
        // of an earlier host. Without an analytics unit the event is dropped.
        if (auto* analytics = VeyGame::Get<VeyAnalytics>()) analytics->LogGameEvent(name);
    };
    // The event is static and outlasts a host. The count check keeps a second build from adding
    // another listener, which would announce each height twice.
    if (VeyAdmob::onConfigBannerHeight.Count() == 0)
        VeyAdmob::onConfigBannerHeight.Subscribe([](float pixels) { GameLinks::AnnounceBannerHeight(pixels); });
}

// Gives each unit a child node of its own under the host, named for lookup in the tree, and
// returns the behaviour just added.
template <class T>
T* Unit(engine::Node* host, const char* name) {
    return engine::Node::Create(name, host)->AddBehaviour<T>();
}

}  // namespace

AdjustEventTokenDB& SceneEventTokens(bool ios) { return ios ? g_iosTokens : g_androidTokens; }

// Each callback finds its unit at call time and copes with its absence: the general record falls
// back to a default one, the app-open lock reads as false, and the others do nothing.
void ConnectGameManagerToServices(GameManager& gm, const engine::Object* owner) {
    gm.readGeneralConfig = [] {
        auto* remote = VeyGame::Get<VeyRemoteConfig>();
        return remote ? remote->GetJsonValueAsType<General_Config>(RemoteConfigName::general_config) : General_Config{};
    };
    gm.forceWifi = [] {
        if (auto* gate = VeyGame::Get<VeyForceWifi>()) gate->ForceWifi();
    };
    gm.lockAppOpenAds = [] {
        auto* ads = VeyGame::Get<VeyAds>();
        return ads && ads->LockAppOpenAds;
    };
    gm.initNotification = [] {
        if (auto* n = VeyGame::Get<VeyNotification>()) n->InitNotification();
    };
    gm.scheduleRefillNotification = [] {
        if (auto* n = VeyGame::Get<VeyNotification>()) n->ScheduleLivesRefilled();
    };
    gm.cancelRefillNoti = [] {
        if (auto* n = VeyGame::Get<VeyNotification>()) n->CancelRefillNoti();
    };
    // The subscription keeps this raw pointer, so the game manager must live at least as long as
    // `owner`, or for the whole run when `owner` is null.
    GameManager* target = &gm;
    VeyRemoteConfig::OnFetchComplete.Subscribe(owner, [target](bool ok) { target->OnRemoteFetchComplete(ok); });
}

// One shared object for the process. BuildServiceHost reads it as it starts, so a change made
// later counts only for the next host.
ServiceHostOverrides& FrontEndServiceOverrides() {
    static ServiceHostOverrides overrides;
    return overrides;
}

ServiceHost BuildServiceHost(engine::Scene& scene, const ServiceHostDef& sceneDef) {
    ServiceHostDef def = sceneDef;
    const ServiceHostOverrides& o = FrontEndServiceOverrides();
    // An address override also clears the scene's source, since a source would otherwise take the
    // address's place. If both overrides are set, the address wins.
    if (o.remoteConfigUrl) {
        def.remoteConfigUrl = *o.remoteConfigUrl;
        def.remoteSource = nullptr;
    } else if (o.remoteSource) {
        def.remoteSource = o.remoteSource;
    }
    // Needs its own flag because an empty status is a valid choice: it overrides a failure set in
    // the scene with no failure at all.
    if (o.overrideDependencyFailure) def.dependencyFailure = o.dependencyFailure;
    if (o.isTestMode) def.isTestMode = *o.isTestMode;
    if (o.realtimeIntervalSeconds) def.realtimeIntervalSeconds = *o.realtimeIntervalSeconds;

    // Completions of the outside services land on the engine's main-thread queue.
    sdk::MainThread::SetPoster([](sdk::Action a) { engine::MainThreadQueue::Post(std::move(a)); });
    // The stored address is the last resort, used only when neither an address nor a source is
    // left. An override holding an empty address ends up here too.
    if (def.remoteConfigUrl.empty() && !def.remoteSource)
        def.remoteConfigUrl = ServiceSettings::Get().GetString(kRemoteConfigUrlKey);
    if (def.configureServices) {
        sdk::Sdk::Config c;
        c.dataDir = def.dataDir;
        c.remoteConfigUrl = def.remoteConfigUrl;
        c.remoteSource = def.remoteSource;
        c.minimumFetchInterval = def.minimumFetchInterval;
        c.realtimeIntervalSeconds = def.realtimeIntervalSeconds;
        c.adSettings = &ServiceSettings::Get();
        // Notifications are timed by the game's wall clock (virtual in plexo-sim),
        // and the player's answer to the notification question is a stored setting.
        // The system clock's time points reach only about the years 1678 to 2262,
        // while the game's clock may be set anywhere in 0001 to 9999: hold it at
        // the ends rather than overflow.
        c.notificationClock = [] {
            using std::chrono::milliseconds;
            static const double lo = static_cast<double>(
                std::chrono::duration_cast<milliseconds>(sdk::SystemTime::duration::min()).count() + 1);
            // One millisecond inside the limit. With nanosecond ticks the largest whole value is
            // 9223372036854 ms, so this is 9223372036853, which a double holds exactly.
            static const double hi = static_cast<double>(
                std::chrono::duration_cast<milliseconds>(sdk::SystemTime::duration::max()).count() - 1);
            // Clamped while still a double, before conversion to clock ticks can overflow. The end
            // of year 9999 is about 253402300799 s, or 2.5e14 ms, far above the upper limit of
            // about 9.2e12, so it is held there.
            const double ms = std::clamp(engine::Clock::UtcNow().ToUnixSeconds() * 1000.0, lo, hi);
            return sdk::SystemTime(milliseconds(static_cast<std::int64_t>(ms)));
        };
        c.notificationPermission.load = [] { return ServiceSettings::Get().GetString(kNotificationPermissionKey); };
        c.notificationPermission.save = [](const std::string& answer) {
            storage::Settings& s = ServiceSettings::Get();
            s.SetString(kNotificationPermissionKey, answer);
            s.Flush();
        };
        c.eventExport = sdk::EventExportSettings::FromStored(ServiceSettings::Get());
        sdk::Sdk::Configure(c);
    }
    // Outside the block above, so the chosen failure also reaches services that a test has
    // configured itself.
    sdk::Sdk::Analytics().SetDependencyFailure(def.dependencyFailure);

    // What the service layer needs from the layers above it.
    VeyGame::LoadPlayerRecord = [] { DataManager::LoadData(); };
    VeyGame::SavePlayerRecord = [] { DataManager::SaveData(); };
    // Reads the record on each call, so the level reported follows the player's progress instead
    // of staying at its value during the build.
    VeyLevelManager::CurrentLevelSource = [] { return DataManager::data.currentLevel; };
    VeyForceWifi::ForceWifiOn = [] { return GameManager::generalConfig.force_wifi.on; };
    VeyNotification::ReadConfig = [] { return GameManager::generalConfig.notification_config; };
    VeyRemoteConfig::SetLoadingFetched = def.setLoadingFetched;

    LoadTokens(g_androidTokens, "Adjust/EventTokens_Android");
    LoadTokens(g_iosTokens, "Adjust/EventTokens_IOS");

    ServiceHost h;
    // Holds back waking until the function returns. The code below relies on it: test switch,
    // remote defaults, tokens, overlays and unit list are all assigned after AddBehaviour. Without
    // the batch, units could wake with these still unset.
    engine::AwakeBatch batch;
    h.node = scene.CreateNode("VeyGame");
    h.game = h.node->AddBehaviour<VeyGame>();
    h.queue = h.node->AddBehaviour<ExecuteInUpdate>();
    h.game->isTestMode = def.isTestMode;

    h.remoteConfig = Unit<VeyRemoteConfig>(h.node, "VeyRemoteConfig");
    h.remoteConfig->RemoteData = RemoteConfigDefaults::Load();
    h.remoteConfig->setPropertyForJsonID = def.setPropertyForJsonID;

    h.analytics = Unit<VeyAnalytics>(h.node, "VeyAnalytics");

    h.adjust = Unit<VeyAdjust>(h.node, "VeyAdjust");
    storage::Settings& settings = ServiceSettings::Get();
    h.adjust->AppToken_Android = settings.GetString(kAdjustAppTokenAndroidKey);
    h.adjust->AppToken_IOS = settings.GetString(kAdjustAppTokenIOSKey);
    h.adjust->EventTokenDB_Android = &g_androidTokens;
    h.adjust->EventTokenDB_IOS = &g_iosTokens;

    // The ad adapters sit beneath the ads unit, which finds them when it wakes.
    h.ads = Unit<VeyAds>(h.node, "VeyAds");
    h.admob = engine::Node::Create("VeyAdmob", h.ads->node())->AddBehaviour<VeyAdmob>();
    SetUpAdmob(*h.admob);
    h.defaultEvent = engine::Node::Create("VeyDefaultEvent", h.node)->AddBehaviour<VeyDefaultEvent>();
    // The ad SDK's frame update lives with the host, for the whole run.
    engine::Node::Create("AdSdk", h.node)->AddBehaviour<sdk::AdSdkDriver>();

    h.notification = Unit<VeyNotification>(h.node, "VeyNotification");

    std::vector<BaseVEYUnit*> extra;
    // An empty factory or one that returns null is skipped, so extras never put a null into the
    // unit list.
    for (const auto& make : def.extraUnits)
        if (BaseVEYUnit* u = make ? make(h.node) : nullptr) extra.push_back(u);

    h.forceWifi = Unit<VeyForceWifi>(h.node, "VeyForceWifi");
    h.crashlytics = Unit<VeyCrashlytics>(h.node, "VeyCrashlytics");
    h.fileChecker = Unit<FileChecker>(h.node, "FileChecker");

    // The host's own overlays, above every screen.
    engine::Node* canvasNode = engine::Node::Create("ServiceCanvas", h.node);
    auto* canvas = canvasNode->AddBehaviour<ui::Canvas>();
    canvas->sortingOrder = 1000;
    h.groupLoading = Overlay(canvasNode, "GroupLoading", "Loading...", {0, 0, 0, 0.6f});
    h.popupNoInternetConnection =
        Overlay(canvasNode, "PopupNoInternetConnection",
                "No internet connection.\nPlease check your network settings and try again.", {0, 0, 0, 0.8f});
    // Receives the label inside the warning overlay, whose text starts empty. The file checker
    // gets both, the node to show and the label to write to.
    ui::Text* warning = nullptr;
    h.canvasWarning = Overlay(canvasNode, "CanvasWarning", "", {0.6f, 0.1f, 0.1f, 0.85f}, &warning);
    h.ads->groupLoading = h.groupLoading;
    h.forceWifi->popupNoInternetConnection = h.popupNoInternetConnection;
    h.fileChecker->canvasWarning = h.canvasWarning;
    h.fileChecker->warning = warning;

    // The order matters because units initialise in it. With extras A and B the list reads remote
    // configuration, analytics, attribution, ads, notification, A, B, connectivity gate, crash
    // reporting, file checker. The ad adapter, the default-event behaviour and the queue are left
    // out of it, though they sit in the same tree.
    h.game->units = {h.remoteConfig, h.analytics, h.adjust, h.ads, h.notification};
    h.game->units.insert(h.game->units.end(), extra.begin(), extra.end());
    h.game->units.push_back(h.forceWifi);
    h.game->units.push_back(h.crashlytics);
    h.game->units.push_back(h.fileChecker);
    return h;
}

}  // namespace plexo
