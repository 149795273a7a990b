#pragma once
// The service host of the first scene: the VeyGame object with its units in
// initialisation order (remote configuration first, so the ads and the
// attribution unit find their records), the main-thread queue, the loading
// cover of the ads, the no-internet overlay and the build-warning overlay.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AdjustEventTokenDB.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/AnalyticsService.h"
#include "platform/sdk/RemoteConfigSource.h"

namespace plexo {

class BaseVEYUnit;
class GameManager;
class ExecuteInUpdate;
class FileChecker;
class VeyAdjust;
class VeyAdmob;
class VeyAds;
class VeyAnalytics;
class VeyCrashlytics;
class VeyDefaultEvent;
class VeyForceWifi;
class VeyGame;
class VeyNotification;
class VeyRemoteConfig;

struct ServiceHostDef {
    // The player's data directory: the outside services keep their stores here.
    std::string dataDir;
    // Where fresh remote values come from (https://, http:// or file://). Empty:
    // the stored setting "remote_config_url"; empty there too: none, and every
    // fetch fails quietly.
    std::string remoteConfigUrl;
    // When set, remote values come from this source instead (tests, plexo-sim).
    std::shared_ptr<sdk::RemoteConfigSource> remoteSource;
    std::chrono::milliseconds minimumFetchInterval{std::chrono::seconds(5)};
    // Seconds between checks for real-time updates at the address; 0: none.
    int realtimeIntervalSeconds = 300;
    // Makes the analytics platform's dependency check fail with this status.
    std::optional<sdk::DependencyStatus> dependencyFailure;
    // The host's test switch (handed to every unit and the logger).
    bool isTestMode = false;
    bool setPropertyForJsonID = true;
    // The loading screen's "first fetch is over" flag (the progression's loading screen).
    std::function<void()> setLoadingFetched;
    // Units of other layers (notifications, related apps), created on child
    // nodes of the host and listed after the ads unit, in this order.
    std::vector<std::function<BaseVEYUnit*(engine::Node* host)>> extraUnits;
    // Configure the outside services (sdk::Sdk) for dataDir; off when a test has done so.
    bool configureServices = true;
};

struct ServiceHost {
    engine::Node* node = nullptr;
    VeyGame* game = nullptr;
    ExecuteInUpdate* queue = nullptr;
    VeyRemoteConfig* remoteConfig = nullptr;
    VeyAnalytics* analytics = nullptr;
    VeyAdjust* adjust = nullptr;
    VeyAds* ads = nullptr;
    VeyNotification* notification = nullptr;
    VeyAdmob* admob = nullptr;  // the adapter beneath the ads unit, tagged admob
    VeyDefaultEvent* defaultEvent = nullptr;
    VeyForceWifi* forceWifi = nullptr;
    VeyCrashlytics* crashlytics = nullptr;
    FileChecker* fileChecker = nullptr;
    engine::Node* groupLoading = nullptr;
    engine::Node* popupNoInternetConnection = nullptr;
    engine::Node* canvasWarning = nullptr;
};

// Choices a front end makes for every host it builds in this process (plexo-sim's
// options and commands); they win over the scene's def. Not part of the
// process-wide reset: they describe the run, not the game.
struct ServiceHostOverrides {
    std::optional<std::string> remoteConfigUrl;
    std::shared_ptr<sdk::RemoteConfigSource> remoteSource;
    bool overrideDependencyFailure = false;
    std::optional<sdk::DependencyStatus> dependencyFailure;
    std::optional<bool> isTestMode;
    std::optional<int> realtimeIntervalSeconds;
};
ServiceHostOverrides& FrontEndServiceOverrides();

inline constexpr const char* kRemoteConfigUrlKey = "remote_config_url";
// The stored-settings keys holding the attribution app tokens (never built in).
inline constexpr const char* kAdjustAppTokenAndroidKey = "adjust_app_token_android";
inline constexpr const char* kAdjustAppTokenIOSKey = "adjust_app_token_ios";
// The stored-settings key of the player's answer to the notification question ("allowed" / "denied").
inline constexpr const char* kNotificationPermissionKey = "notification_permission";

// Wires the service layer to the rest of the game (player record, current
// level, the game manager's general record), configures the outside services
// and creates the host in `scene`. The host wakes when the building ends.
ServiceHost BuildServiceHost(engine::Scene& scene, const ServiceHostDef& def);

// Connects the game manager's service seams: the general record read from the
// remote configuration, the connectivity gate, the app-open lock of the ads,
// and the subscription to the fetch-complete event (owned by `owner`, so it
// ends with it; nullptr: for the run).
void ConnectGameManagerToServices(GameManager& gameManager, const engine::Object* owner = nullptr);

// The attribution token tables of the scene (the assets "Adjust/EventTokens_Android"
// and "Adjust/EventTokens_IOS" when present), alive for the run.
AdjustEventTokenDB& SceneEventTokens(bool ios);

}  // namespace plexo
