#include "platform/sdk/Sdk.h"

#include <filesystem>

namespace plexo::sdk {

namespace {
struct Services {
    std::unique_ptr<RemoteConfigService> remote;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<AttributionService> attribution;
    std::unique_ptr<AdService> ads;
};
Services& Current() {
    static Services s;
    return s;
}
std::string InDir(const std::string& dir, const char* file) {
    return dir.empty() ? std::string() : (std::filesystem::path(dir) / file).string();
}
}  // namespace

void Sdk::Configure(const Config& config) {
    auto& s = Current();
    s = Services{};
    std::shared_ptr<RemoteConfigSource> source = config.remoteSource;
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
}

void Sdk::Reset() { Current() = Services{}; }

RemoteConfigService& Sdk::RemoteConfig() {
    auto& s = Current();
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

bool Sdk::HasAds() { return Current().ads != nullptr; }

}  // namespace plexo::sdk
