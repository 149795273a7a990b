#include "crosspromo/VeyRelatedApps.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "crosspromo/RelatedAppsItem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/AtomicFile.h"
#include "platform/sdk/PackageQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "services/RemoteConfigName.h"
#include "services/RuntimePlatform.h"
#include "services/ServiceSettings.h"
#include "services/VeyRemoteConfig.h"

namespace plexo {

namespace {

using engine::Log;

// A catalogue longer than this is cut: the panel is a short strip, not a store.
constexpr std::size_t kMaxEntries = 50;
// Page text is logged, but a whole web page is not a log line.
constexpr std::size_t kMaxLoggedPage = 4096;

std::string Clip(const std::string& text) {
    if (text.size() <= kMaxLoggedPage) return text;
    return text.substr(0, kMaxLoggedPage) + "... (" + std::to_string(text.size()) + " bytes)";
}

// A request whose answer reaches the main thread; the routine polls `done`.
struct PendingRequest {
    bool done = false;
    net::HttpResponse response;
};

std::shared_ptr<PendingRequest> Send(net::HttpRequest request) {
    auto pending = std::make_shared<PendingRequest>();
    net::HttpClient::Shared().Get(std::move(request), [pending](net::HttpResponse response) {
        engine::MainThreadQueue::Post([pending, r = std::move(response)]() mutable {
            pending->response = std::move(r);
            pending->done = true;
        });
    });
    return pending;
}

net::HttpRequest PageRequest(std::string url) {
    net::HttpRequest req;
    req.url = std::move(url);
    req.headers.emplace_back("User-Agent", crosspromo::kVideoUserAgent);
    req.maxBytes = crosspromo::kMaxPageBytes;
    req.totalTimeoutMs = 20000;
    return req;
}

// The log line of a failed page request; empty when it succeeded.
std::string RequestProblem(const net::HttpResponse& r) {
    if (!r.completed) return "Connection error: " + r.error;
    if (r.status >= 400) return "Protocol error: HTTP " + std::to_string(r.status);
    if (r.status != 200) return "Status code: " + std::to_string(r.status);
    return {};
}


const engine::ResetRegistry::Registration g_reset("crosspromo.VeyRelatedApps", [] { VeyRelatedApps::ResetStatics(); });

}  // namespace

void VeyRelatedApps::ResetStatics() {
    instance = nullptr;
    SignatureQuery = "sig";
}

crosspromo::VideoHosts VeyRelatedApps::Hosts() {
    crosspromo::VideoHosts h;
    auto& s = ServiceSettings::Get();
    h.mainHost = s.GetString("video_main_host", h.mainHost);
    h.wwwHost = s.GetString("video_www_host", h.wwwHost);
    h.shortHost = s.GetString("video_short_host", h.shortHost);
    h.apiHost = s.GetString("video_api_host", h.apiHost);
    std::string scheme = s.GetString("video_request_scheme", h.requestScheme);
    // Only the two web schemes: the setting must not turn a page request into a file read.
    if (scheme == "http" || scheme == "https") h.requestScheme = scheme;
    return h;
}

void VeyRelatedApps::Awake() {
    Items.clear();
    instance = this;
    if (RelatedAppsObject) RelatedAppsObject->SetActive(false);
}

void VeyRelatedApps::Start() {
    if (!subscribed_) {
        subscribed_ = true;
        fetchSubscription_ = VeyRemoteConfig::OnFetchComplete.Subscribe(this, [this](bool fetched) {
            Log::Info("Fetch completed , call awake async");
            if (fetched) ReloadCatalogue();
        });
    }
    ReloadCatalogue();
}

void VeyRelatedApps::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void VeyRelatedApps::ReloadCatalogue() {
    auto* rc = engine::FindFirstActive<VeyRemoteConfig>();
    if (!rc) return;
    SetCatalogue(rc->GetJsonValueAsType<RelatedAppsDataModule>(RemoteConfigName::Related_Apps));
}

void VeyRelatedApps::SetCatalogue(RelatedAppsDataModule data) {
    if (data.Apps.size() > kMaxEntries) data.Apps.resize(kMaxEntries);
    if (data == Data && Items.size() == Data.Apps.size()) return;
    Data = std::move(data);
    for (auto& item : Items)
        if (item) engine::Destroy(item->node());
    Items.clear();
    if (!itemTemplate || !scrollContent) return;
    for (const RelatedAppInfoModule& app : Data.Apps) {
        RelatedAppsItem* item = itemTemplate(scrollContent);
        if (!item) continue;
        item->SetAppInfo(app);
        Items.emplace_back(item);
    }
    LayoutEntries();
    moreGamesAvailable_ = AnyEntryQualifies();
    if (PanelShown()) ShowRelatedApps();
}

bool VeyRelatedApps::AnyEntryQualifies() const {
    for (const RelatedAppInfoModule& app : Data.Apps) {
        if (!app.Show || app.VideoUrl.empty()) continue;
        if (Platform::IsIOS() && app.StoreUrlIOS.empty()) continue;
        // Asked without the install log: this runs for the home button, not the panel.
        if (!Platform::IsIOS() && sdk::PackageQuery::GetPackageInfo(PakageName(app.StoreUrl))) continue;
        return true;
    }
    return false;
}

void VeyRelatedApps::Update() {
    sinceAvailabilityCheck_ += engine::Time::unscaledDeltaTime();
    if (sinceAvailabilityCheck_ < 1.0f) return;
    sinceAvailabilityCheck_ = 0;
    moreGamesAvailable_ = AnyEntryQualifies();
}

bool VeyRelatedApps::PanelShown() const { return RelatedAppsObject && RelatedAppsObject->activeSelf(); }

std::string VeyRelatedApps::PakageName(const std::string& storeUrl) {
    if (storeUrl.starts_with(storeWebDetailsPrefix)) return storeUrl.substr(storeWebDetailsPrefix.size());
    return storeUrl;
}

void VeyRelatedApps::ShowRelatedApps() {
    Log::Info("check Show related apps");
    if (!instance || Items.empty()) return;
    Log::Info("Show related apps");
    for (auto& ref : Items) {
        RelatedAppsItem* item = ref.Get();
        const RelatedAppInfoModule* info = item ? item->AppInfo() : nullptr;
        if (!info || !info->Show || info->VideoUrl.empty()) continue;
        if (Platform::current == RuntimePlatform::IPhonePlayer && info->StoreUrlIOS.empty()) continue;
        if (RelatedAppsObject) RelatedAppsObject->SetActive(true);
        break;
    }
    LayoutEntries();
    ++showSerial_;
    StartRoutine(ShowEntriesNextFrame());
}

engine::Routine VeyRelatedApps::ShowEntriesNextFrame() {
    const int serial = showSerial_;
    co_await engine::NextFrame();
    if (serial != showSerial_) co_return;  // hidden (or shown again) meanwhile
    std::vector<engine::ObjectRef<RelatedAppsItem>> counted;
    for (auto& ref : Items) {
        RelatedAppsItem* item = ref.Get();
        if (!item) continue;
        const RelatedAppInfoModule* info = item->AppInfo();
        if (!info || !info->Show || info->VideoUrl.empty() || isInstalledApp(item->PakageName())) {
            item->node()->SetActive(false);
            continue;
        }
        item->node()->SetActive(true);
        counted.push_back(ref);
        if (!info->IconUrl.empty() && item->IconPath().empty()) {
            engine::ObjectRef<RelatedAppsItem> target = item;
            LoadIcon(info->IconUrl, [target](const std::string& path) {
                if (auto* it = target.Get(); it && !path.empty()) it->SetIconPath(path);
            });
        }
    }
    LayoutEntries();
    if (scroll) scroll->horizontalNormalizedPosition(0.0f);
    if (RelatedAppsObject) RelatedAppsObject->SetActive(!counted.empty());
    co_await engine::NextFrame();
    if (serial != showSerial_) co_return;
    for (auto& ref : counted)
        if (auto* item = ref.Get()) item->PlayVideo();
}

void VeyRelatedApps::LayoutEntries() {
    if (!scrollContent) return;
    auto* content = scrollContent->GetBehaviour<ui::RectTransform>();
    float x = 0, spacing = 24.0f, padding = 24.0f, height = 0;
    x = padding;
    for (auto& ref : Items) {
        RelatedAppsItem* item = ref.Get();
        if (!item || !item->node()->activeSelf()) continue;
        auto* rt = item->node()->GetBehaviour<ui::RectTransform>();
        if (!rt) continue;
        rt->anchorMin = rt->anchorMax = {0.0f, 0.5f};
        rt->pivot = {0.0f, 0.5f};
        rt->anchoredPosition = {x, 0.0f};
        x += rt->sizeDelta.x + spacing;
        height = std::max(height, rt->sizeDelta.y);
    }
    if (content) {
        content->anchorMin = content->anchorMax = {0.0f, 0.5f};
        content->pivot = {0.0f, 0.5f};
        content->sizeDelta = {std::max(0.0f, x - spacing + padding), height};
    }
}

void VeyRelatedApps::HideRelatedApps() {
    ++showSerial_;
    for (auto& ref : Items)
        if (auto* item = ref.Get()) item->StopVideo();
    if (RelatedAppsObject) RelatedAppsObject->SetActive(false);
}

void VeyRelatedApps::OpenGooglePlay(const std::string& packageName) {
    // The name comes from the catalogue: encoded so it can only ever be the query value.
    std::string id = crosspromo::PercentEncode(packageName);
    if (Platform::current == RuntimePlatform::Android) {
        if (ui::Application::OpenURL(storeSchemePrefix + id)) return;
        Log::Info("Lỗi mở google play the store scheme was refused");
    }
    ui::Application::OpenURL(storeWebDetailsPrefix + id);
}

bool VeyRelatedApps::isInstalledApp(const std::string& packageName) {
    // The desktop stands in for the phone here: its desktop entries are its packages.
    if (Platform::current == RuntimePlatform::IPhonePlayer) return false;
    if (sdk::PackageQuery::GetPackageInfo(packageName)) {
        Log::Info(" Bingo Pakage " + packageName + " đã cài đặt");
        return true;
    }
    Log::Info("Pakage " + packageName + " chưa cài đặt");
    return false;
}

bool VeyRelatedApps::TakeReload(const std::string& videoUrl) { return reloaded_.insert(videoUrl).second; }

std::string VeyRelatedApps::CachePath(const std::string& url) {
    return engine::Application::persistentDataPath() + "/" + crosspromo::MD5Hash(url) + ".mp4";
}

std::string VeyRelatedApps::IconCachePath(const std::string& url) {
    return engine::Application::persistentDataPath() + "/" + crosspromo::MD5Hash(url) + ".icon";
}

void VeyRelatedApps::LoadVideoCrt(std::string url, PathCallback callback) {
    StartRoutine(LoadVideoRoutine(std::move(url), std::move(callback)));
}

void VeyRelatedApps::LoadIcon(std::string url, PathCallback callback) {
    std::string path = IconCachePath(url);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (callback) callback(path);
        return;
    }
    StartRoutine(LoadVideoFromUrlCrt(std::move(url), std::move(path), std::move(callback), true));
}

engine::Routine VeyRelatedApps::LoadVideoRoutine(std::string url, PathCallback callback) {
    std::string path = CachePath(url);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (callback) callback(path);
        co_return;
    }
    std::string normalized;
    if (crosspromo::TryNormalizeYoutubeUrl(url, normalized, Hosts())) {
        std::string chosen;
        co_await ResolveWatchPage(normalized, &chosen);
        if (chosen.empty()) co_return;
        co_await LoadVideoFromUrlCrt(std::move(chosen), std::move(path), std::move(callback), false);
        co_return;
    }
    co_await LoadVideoFromUrlCrt(std::move(url), std::move(path), std::move(callback), false);
}

engine::Routine VeyRelatedApps::ResolveWatchPage(std::string canonical, std::string* chosen) {
    const crosspromo::VideoHosts hosts = Hosts();
    const std::string id = crosspromo::PercentEncode(crosspromo::VideoIdOf(canonical, hosts));
    const std::string base = hosts.requestScheme + "://" + hosts.wwwHost;

    std::string page;
    {
        auto pending = Send(PageRequest(base + "/watch?v=" + id + crosspromo::kWatchQuerySuffix));
        auto ready = [pending] { return pending->done; };
        co_await engine::WaitUntil(ready);
        const net::HttpResponse& r = pending->response;
        if (std::string problem = RequestProblem(r); !problem.empty()) {
            Log::Info(problem);
            co_return;
        }
        if (r.body.empty()) {
            Log::Info("Missing body");
            co_return;
        }
        page = r.body;
        Log::Info("JsonForHtmlVersion = " + Clip(page));
        Log::Info("Data = " + Clip(page));
    }

    std::string playerData;
    if (crosspromo::PageRequiresLogin(page)) {
        Log::Info("MM");
        auto pending = Send(PageRequest(base + "/get_video_info?video_id=" + id + "&eurl=https://" + hosts.apiHost +
                                        "/v/" + id));
        auto ready = [pending] { return pending->done; };
        co_await engine::WaitUntil(ready);
        const net::HttpResponse& r = pending->response;
        if (std::string problem = RequestProblem(r); !problem.empty()) Log::Info(problem);
        auto data = crosspromo::PlayerDataFromInfo(r.body);
        if (!data) {
            Log::Info("No player_response in the video info");
            co_return;
        }
        playerData = std::move(*data);
    } else {
        playerData = crosspromo::PlayerDataFromPage(page);
    }

    std::string why;
    auto streams = crosspromo::ExtractDownloadUrls(playerData, &why, &SignatureQuery);
    if (!streams) {
        Log::Info("Player data unusable: " + why);
        co_return;
    }
    auto infos = crosspromo::GetVideoInfos(*streams);
    if (!infos) {
        Log::Info("A stream without a numeric itag");
        co_return;
    }
    auto best = crosspromo::ChooseStream(*infos);
    if (!best) {
        Log::Info("No MP4 video stream");
        co_return;
    }
    *chosen = best->DownloadUrl;
}

engine::Routine VeyRelatedApps::LoadVideoFromUrlCrt(std::string address, std::string path, PathCallback callback,
                                                    bool icon) {
    net::HttpRequest req;
    req.url = address;
    req.maxBytes = icon ? kMaxIconBytes : kMaxVideoBytes;
    req.totalTimeoutMs = kVideoTimeoutMs;
    auto pending = Send(std::move(req));
    auto ready = [pending] { return pending->done; };
    co_await engine::WaitUntil(ready);
    const net::HttpResponse& r = pending->response;
    if (!r.Ok()) {
        if (!r.completed) Log::Info("Load video error: " + r.error);
        else Log::Info("Load video error: HTTP " + std::to_string(r.status));
        if (callback) callback("");
        co_return;
    }
    Log::Info("Load xong video " + address);
    bool saved = false;
    co_await SaveVideo(path, r.body, &saved);
    if (!icon) co_await engine::Wait(5.0f);
    if (callback) callback(saved ? path : std::string());
}

engine::Routine VeyRelatedApps::SaveVideo(std::string path, std::string bytes, bool* saved) {
    Log::Info("Save video with path " + path);
    struct Job {
        std::atomic<bool> done{false};
        bool ok = false;
    };
    auto job = std::make_shared<Job>();
    std::thread([job, path, bytes = std::move(bytes)] {
        Log::Info("Path là " + path);
        std::string error;
        job->ok = sdk::WriteFileAtomically(path, bytes, &error);
        if (!job->ok) Log::Info("Lỗi " + error);
        job->done = true;
    }).detach();
    auto finished = [job] { return job->done.load(); };
    co_await engine::WaitUntil(finished);
    *saved = job->ok;
}

}  // namespace plexo
