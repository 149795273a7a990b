#pragma once
// Where the service layer finds the outside services in use. The desktop app
// and plexo-sim configure them for a data directory; tests install their own.
#include <memory>
#include <string>

#include "platform/sdk/AdService.h"
#include "platform/sdk/AnalyticsService.h"
#include "platform/sdk/AttributionService.h"
#include "platform/sdk/EventExport.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/RemoteConfigService.h"

namespace plexo::sdk {

class Sdk {
public:
    struct Config {
        std::string dataDir;         // empty: nothing is written to disk
        std::string remoteConfigUrl;  // empty with no scripted source: fetches fail quietly
        // When set, remote values come from this source instead of the address.
        std::shared_ptr<RemoteConfigSource> remoteSource;
        std::chrono::milliseconds minimumFetchInterval{std::chrono::seconds(5)};
        RemoteConfigService::Clock clock;
        int realtimeIntervalSeconds = 0;
        // Stored settings the ad SDK reads (unit templates, consent); null: the game's.
        storage::Settings* adSettings = nullptr;
        // The clock notifications are timed by (default: the system clock) and
        // where the player's answer to the notification question is kept.
        NotificationService::Clock notificationClock;
        NotificationService::PermissionMemory notificationPermission;
        // Where the analytics and attribution records are delivered; no
        // address: they stay on the device, as they always did.
        EventExportSettings eventExport;
    };

    // Replaces every service with fresh ones for `config`.
    static void Configure(const Config& config);
    // Drops every service (the next access builds memory-only ones).
    static void Reset();

    static RemoteConfigService& RemoteConfig();
    static AnalyticsService& Analytics();
    static AttributionService& Attribution();
    static AdService& Ads();
    static bool HasAds();
    static NotificationService& Notifications();
    static PushMessagingService& Push();
    // The running event export; null when none is configured (or its settings
    // cannot be used, which is logged once).
    static EventExport* Export();
    // Replaces the event export of the current stores (plexo-sim points it at
    // a server this way); settings without an address stop it.
    static void ConfigureExport(const EventExportSettings& settings);

    // Whether notifications may go to this desktop's own notification service
    // (a player's run); otherwise, and where the desktop has none, they are
    // recorded. Off by default; describes the run, so Reset keeps it.
    static void SetDesktopNotificationsAllowed(bool allowed);

    // File names inside the data directory.
    static constexpr const char* kAnalyticsFile = "analytics.db";
    static constexpr const char* kAttributionFile = "attribution.db";
    static constexpr const char* kRemoteConfigFile = "remote_config.json";
    static constexpr const char* kAdCacheDir = "ad_cache";
};

}  // namespace plexo::sdk
