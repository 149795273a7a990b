#pragma once
// The "more games" panel: a horizontal strip of the publisher's other apps,
// each entry a looping muted preview that opens the app's store page when
// tapped. Installed apps, switched-off records and records without a video
// are left out. Preview links are resolved (video-service pages), downloaded
// and cached as files here too (LoadVideoCrt).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "crosspromo/PromoVideo.h"
#include "platform/engine/Node.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "services/BaseVEYUnit.h"
#include "services/RelatedAppsDataModule.h"

namespace plexo::storage {
class Settings;
}
namespace plexo::ui {
class ScrollView;
}

namespace plexo {

class RelatedAppsItem;

class VeyRelatedApps : public BaseVEYUnit {
public:
    using PathCallback = std::function<void(const std::string& path)>;

    static inline VeyRelatedApps* instance = nullptr;

    engine::Node* RelatedAppsObject = nullptr;  // the panel
    ui::ScrollView* scroll = nullptr;
    engine::Node* scrollContent = nullptr;
    // The item template: makes one entry under `parent` (the scene supplies it).
    std::function<RelatedAppsItem*(engine::Node* parent)> itemTemplate;
    std::vector<engine::ObjectRef<RelatedAppsItem>> Items;
    RelatedAppsDataModule Data;

    // The app store's web address of an app's details page, up to its query key.
    static inline const std::string storeWebDetailsPrefix = "https://play.google.com/store/apps/details?id=";
    static inline const std::string storeSchemePrefix = "market://details?id=";
    // The query key the last cipher entry appended its signature under.
    static inline std::string SignatureQuery = "sig";
    // The video service's hosts (stored settings video_main_host, video_www_host,
    // video_short_host, video_api_host and video_request_scheme; defaults: the real service).
    static crosspromo::VideoHosts Hosts();
    // Outside-size limits of a final download.
    static constexpr std::size_t kMaxVideoBytes = 64u << 20;
    static constexpr long kVideoTimeoutMs = 120000;
    static constexpr std::size_t kMaxIconBytes = 2u << 20;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Init(bool test) override { isTest = test; }

    void ShowRelatedApps();
    void HideRelatedApps();
    static void OpenGooglePlay(const std::string& packageName);
    static bool isInstalledApp(const std::string& packageName);
    static std::string PakageName(const std::string& storeUrl);

    // Calls back with the local file of the video (at once when cached), or
    // with "" when the final download failed; not at all when the link could
    // not be resolved to a stream.
    void LoadVideoCrt(std::string url, PathCallback callback);
    // The cache file of a video address (before any normalisation).
    static std::string CachePath(const std::string& url);
    // The cache file of an icon address.
    static std::string IconCachePath(const std::string& url);
    // The icon file of an address: at once when cached, else after its download ("" on failure).
    void LoadIcon(std::string url, PathCallback callback);

    // The catalogue from the remote record "Related_Apps" (cached or default
    // value at start, fresh after each successful fetch), and its entries.
    void ReloadCatalogue();
    void SetCatalogue(RelatedAppsDataModule data);
    // Whether some record would qualify for the panel now (the home button's rule).
    bool AnyEntryQualifies() const;
    // The same answer, refreshed once a second and at every catalogue change
    // (a check that runs every frame must not ask the disk every frame).
    bool MoreGamesAvailable() const { return moreGamesAvailable_; }
    void Update() override;
    bool PanelShown() const;

    // A cached file that failed to play is fetched again once per run; the
    // addresses already fetched again in this run.
    bool TakeReload(const std::string& videoUrl);

    static void ResetStatics();

private:
    engine::Routine LoadVideoRoutine(std::string url, PathCallback callback);
    engine::Routine ResolveWatchPage(std::string canonical, std::string* chosen);
    engine::Routine LoadVideoFromUrlCrt(std::string address, std::string path, PathCallback callback, bool icon);
    engine::Routine SaveVideo(std::string path, std::string bytes, bool* saved);
    engine::Routine ShowEntriesNextFrame();
    void LayoutEntries();

    std::set<std::string> reloaded_;
    uint64_t fetchSubscription_ = 0;
    bool subscribed_ = false;
    int showSerial_ = 0;
    bool moreGamesAvailable_ = false;
    float sinceAvailabilityCheck_ = 0;
};

}  // namespace plexo
