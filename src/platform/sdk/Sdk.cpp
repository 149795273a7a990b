/*
 * Keeps one process-wide set of service objects and hands out references to them. Configure
 * rebuilds the set from a Config, Reset empties it, and an accessor that finds its slot empty
 * fills it with a default service. The event export works on the analytics and attribution stores,
 * so it starts after them and stops before they are replaced. A reference taken from an accessor
 * is good only until the next Configure or Reset.
 */
#include "platform/sdk/Sdk.h"

#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/sdk/NotificationDesktop.h"

namespace plexo::sdk {

namespace {
struct Services {
    std::unique_ptr<RemoteConfigService> remote;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AttributionService> attribution;
    std::unique_ptr<AdService> ads;
    std::unique_ptr<NotificationService> notifications;
    std::unique_ptr<PushMessagingService> push;
    // Reads the analytics and attribution stores: always stopped before they go.
    std::unique_ptr<EventExport> exporter;
};
// Kept outside Services, so assigning a fresh Services does not clear it.
bool& DesktopNotificationsAllowed() {
    static bool allowed = false;
    return allowed;
}
// The desktop's own delivery where this run may use it and the machine has it, else the record.
std::unique_ptr<NotificationService> MakeNotifications(const Sdk::Config& config) {
    NotificationService::Options o;
    o.dataDir = config.dataDir;
    o.clock = config.notificationClock;
    o.permissionMemory = config.notificationPermission;
    if (!DesktopNotificationsAllowed()) {
        o.backendNote = "desktop delivery is off for this run";
    } else {
        const std::string helper = DesktopNotificationBackend::FindHelper();
        const std::string why = DesktopNotificationBackend::Unavailable(config.dataDir, helper);
        // An empty reason means desktop delivery can be used; any other text becomes the note kept
        // with the recording service.
        if (why.empty()) {
            DesktopNotificationBackend::Options d;
            d.dataDir = config.dataDir;
            d.helperPath = helper;
            d.clock = config.notificationClock;
#ifdef PLEXO_NOTIFY_ICON_FILE
            std::error_code ec;
            // The error_code overload keeps a failed lookup from throwing; the icon then stays
            // unset.
            if (std::filesystem::exists(PLEXO_NOTIFY_ICON_FILE, ec)) d.icon = PLEXO_NOTIFY_ICON_FILE;
#endif
            o.backend = std::make_unique<DesktopNotificationBackend>(d);
        } else {
            o.backendNote = why;
        }
    }
    return std::make_unique<NotificationService>(std::move(o));
}
Services& Current() {
    static Services s;
    return s;
}
// An empty directory gives an empty path. Joining it with the name would give a bare
// "analytics.db", a file in the working directory.
std::string InDir(const std::string& dir, const char* file) {
    return dir.empty() ? std::string() : (std::filesystem::path(dir) / file).string();
}
}  // namespace

void Sdk::Configure(const Config& config) {
    auto& s = Current();
    // Must come before the assignment below: that replaces members in declaration order, so the
    // stores would go while the exporter, declared last, was still running.
    s.exporter.reset();
    s = Services{};
    std::shared_ptr<RemoteConfigSource> source = config.remoteSource;
    // A scripted source wins; the address and the realtime interval are used only without one.
    if (!source) {
        HttpRemoteConfigSource::Options o;
        o.realtimeIntervalSeconds = config.realtimeIntervalSeconds;
        source = std::make_shared<HttpRemoteConfigSource>(config.remoteConfigUrl, o);
    }
    RemoteConfigService::Options ro;
    ro.statePath = InDir(config.dataDir, kRemoteConfigFile);
    ro.minimumFetchInterval = config.minimumFetchInterval;
    ro.clock = config.clock;
    s.remote = std::make_unique<RemoteConfigService>(source, ro);
    s.analytics = std::make_unique<AnalyticsService>(InDir(config.dataDir, kAnalyticsFile));
    s.attribution = std::make_unique<AttributionService>(InDir(config.dataDir, kAttributionFile));
    AdService::Options ao;
    ao.cacheDir = InDir(config.dataDir, kAdCacheDir);
    ao.settings = config.adSettings;
    s.ads = std::make_unique<AdService>(ao);
    s.notifications = MakeNotifications(config);
    s.push = std::make_unique<PushMessagingService>();
    // Runs last because it takes its event stores from the analytics and attribution services
    // built above.
    ConfigureExport(config.eventExport);
}

void Sdk::Reset() {
    Current().exporter.reset();
    Current() = Services{};
}

// Unlike the service accessors this builds nothing, so callers must handle null.
EventExport* Sdk::Export() { return Current().exporter.get(); }

void Sdk::ConfigureExport(const EventExportSettings& settings) {
    auto& s = Current();
    // Stopped before the settings are looked at, so unset or unusable settings also leave no
    // export running.
    s.exporter.reset();
    if (!settings.Configured()) return;
    if (std::string why = settings.Problem(); !why.empty()) {
        engine::Log::Error("Event export: not started: " + why);
        return;
    }
    std::vector<EventExportSource> sources;
    // A service without an outbox is left out, so the export may run with one source or both.
    if (EventStore* store = Analytics().Outbox()) sources.push_back({"analytics", store});
    if (EventStore* store = Attribution().Outbox()) sources.push_back({"attribution", store});
    if (sources.empty()) return;  // nothing is kept on disk, so nothing can be delivered
    EventExport::Options o;
    o.installId = Analytics().DeviceUniqueIdentifier();
    s.exporter = std::make_unique<EventExport>(settings, std::move(sources), std::move(o));
}

RemoteConfigService& Sdk::RemoteConfig() {
    auto& s = Current();
    // The default service has no source and keeps default options until Configure replaces it.
    if (!s.remote) s.remote = std::make_unique<RemoteConfigService>(nullptr, RemoteConfigService::Options{});
    return *s.remote;
}

AnalyticsService& Sdk::Analytics() {
    auto& s = Current();
    if (!s.analytics) s.analytics = std::make_unique<AnalyticsService>("");
    return *s.analytics;
}

AttributionService& Sdk::Attribution() {
    auto& s = Current();
    if (!s.attribution) s.attribution = std::make_unique<AttributionService>("");
    return *s.attribution;
}

AdService& Sdk::Ads() {
    auto& s = Current();
    if (!s.ads) s.ads = std::make_unique<AdService>(AdService::Options{});
    return *s.ads;
}

// Looks at the slot directly, because calling Ads() would create the service and make the answer
// true.
bool Sdk::HasAds() { return Current().ads != nullptr; }

}  // namespace plexo::sdk

namespace plexo::sdk {

NotificationService& Sdk::Notifications() {
    auto& s = Current();
    // Bypasses MakeNotifications, so a service built on demand gets no desktop backend even when
    // the run allows one.
    if (!s.notifications) s.notifications = std::make_unique<NotificationService>(NotificationService::Options{});
    return *s.notifications;
}

PushMessagingService& Sdk::Push() {
    auto& s = Current();
    if (!s.push) s.push = std::make_unique<PushMessagingService>();
    return *s.push;
}

// Read only while Configure builds the notification service, so set it before that call; a service
// that already exists is not changed.
void Sdk::SetDesktopNotificationsAllowed(bool allowed) { DesktopNotificationsAllowed() = allowed; }

}  // namespace plexo::sdk
