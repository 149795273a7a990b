#pragma once
// The ad SDK's engine room: the one instance behind MobileAds, the ad objects,
// BannerView, the consent service and AdPresentation (Sdk::Ads()). Tests and
// plexo-sim script it here: fill, no fill, errors, load delays and the paid
// value per format, and they read its state.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/AdPresentation.h"
#include "platform/sdk/AdSource.h"
#include "platform/sdk/Consent.h"
#include "platform/sdk/MobileAds.h"

namespace plexo::storage {
class Settings;
}

namespace plexo::sdk {

// Stored-settings keys.
inline constexpr const char* kAdUnitTemplatePrefix = "ads_vast_template.";  // + ad-unit id
inline constexpr const char* kAdDefaultTemplateKey = "ads_vast_template";   // any other unit
inline constexpr const char* kConsentRequiredKey = "ads_consent_required";  // int, 1 when unset
inline constexpr const char* kConsentAnswerKey = "ads_consent_answer";      // "granted" / "denied"

// How a test or a script makes one format answer.
struct AdScript {
    enum class Fill { Normal, NoFill, Error };
    Fill fill = Fill::Normal;
    std::string errorMessage = "Internal error";
    double loadDelay = 0;          // seconds of game time before the request starts
    std::optional<AdValue> paid;   // replaces the source's price
};

namespace detail {
struct AdState {
    std::uint64_t serial = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    AdCreative creative;
    double loadedAt = 0;  // the SDK's game clock
    bool shown = false;
    bool destroyed = false;
    FullScreenAd* owner = nullptr;  // the caller's object (null once it is gone)
    ~AdState();
};
}  // namespace detail

struct TrackingRecord {
    std::uint64_t serial = 0;
    std::string event;
    std::string url;
    enum class Outcome { Pending, Sent, Failed, Dropped } outcome = Outcome::Pending;
};

class AdService {
public:
    struct Options {
        // Downloaded media; empty: a folder under the system's temp directory.
        std::string cacheDir;
        // Stored settings read for templates and consent (null: the game's).
        storage::Settings* settings = nullptr;
    };
    explicit AdService(Options options);
    ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // The SDK's frame update (AdSdkDriver calls it with the frame's game time):
    // runs the main-thread queue, starts delayed loads, advances the ad on screen.
    void Update(double deltaSeconds);
    // Callable from any thread; runs at the next Update.
    void Post(std::function<void()> action);
    double Now() const { return clock_; }

    void SetScript(AdFormat format, AdScript script);
    const AdScript& Script(AdFormat format) const;
    // Makes the next consent updates fail with this message (nullopt: succeed).
    void SetConsentUpdateError(std::optional<std::string> message);

    // --- MobileAds ---
    void Initialize(std::function<void(const InitializationStatus&)> done);
    bool Initialized() const { return initialized_; }
    RequestConfiguration requestConfiguration;
    bool raiseOnMainThread = false;

    // --- loads ---
    using LoadDone = std::function<void(std::shared_ptr<detail::AdState>, std::optional<AdError>)>;
    void Load(AdFormat format, const std::string& adUnitId, const AdRequest& request, LoadDone done,
              int bannerWidth = 0, int bannerHeight = 0, AdSize::Kind bannerKind = AdSize::Kind::Standard);
    void Show(const std::shared_ptr<detail::AdState>& state, std::function<void(const AdReward&)> onEarned);
    bool CanShow(const detail::AdState& state) const;

    // --- banners ---
    int AddBanner(BannerView* view, const std::string& unit, AdSize size, AdPosition position);
    void RemoveBanner(int id);
    void LoadBanner(int id, const AdRequest& request);
    void SetBannerVisible(int id, bool visible);
    bool HasBanner(int id) const { return banners_.count(id) > 0; }
    int BannerWidthPx(int id) const;
    int BannerHeightPx(int id) const;
    const ResponseInfo* BannerResponse(int id) const;
    std::vector<BannerOnScreen> VisibleBanners() const;
    bool ClickBanner(int id, std::string* why);
    static int WidthPx(const AdSize& size);
    static int HeightPx(const AdSize& size);

    // --- presentation ---
    const AdOnScreen* Current() const { return current_ ? &current_->view : nullptr; }
    bool Close(std::string* why);
    bool Skip(std::string* why);
    bool Click(std::string* why);
    bool Finish(std::string* why);
    bool FailToShow(const std::string& message, std::string* why);
    bool closeAtEnd = false;

    // --- consent ---
    void UpdateConsent(const ConsentRequestParameters& p, std::function<void(std::optional<FormError>)> done);
    bool ConsentRequired() const;
    bool ConsentAnswered() const;
    bool CanRequestAds() const;
    bool Personalized() const;
    ConsentStatus GetConsentStatus() const;
    void ResetConsent();
    void ShowConsentForm(bool always, std::function<void(std::optional<FormError>)> done);
    const ConsentFormOnScreen* ConsentForm() const { return consentFormUp_ ? &consentForm_ : nullptr; }
    bool AnswerConsent(bool personalized, std::string* why);
    bool consentUpdated = false;
    bool underAge = false;
    std::map<std::string, bool> partnerConsent;

    // --- state ---
    struct UnitState {
        AdFormat format = AdFormat::Interstitial;
        int loading = 0;
        int loaded = 0;        // ads held by their caller, ready to show
        double age = -1;       // seconds since the newest of them loaded; -1: none
        int loads = 0, fills = 0, failures = 0;
        std::string lastError;
    };
    std::map<std::string, UnitState> Units() const;
    const std::deque<TrackingRecord>& Tracking() const { return tracking_; }
    const std::map<std::string, int>& TrackingCounts() const { return trackingCounts_; }
    int TrackingSent() const { return trackingSent_; }
    int TrackingFailed() const { return trackingFailed_; }
    int TrackingDropped() const { return trackingDropped_; }
    int TrackingInFlight() const { return trackingInFlight_; }
    // Every banner view alive: id -> (shown, loaded, width px, height px, kind, unit).
    struct BannerState {
        int id = 0;
        std::string adUnitId;
        AdSize::Kind kind = AdSize::Kind::Standard;
        bool shown = false, loaded = false, loading = false;
        int width = 0, height = 0;
    };
    std::vector<BannerState> BannerStates() const;
    // The request address of a unit, or empty for the test network.
    std::string TemplateFor(const std::string& adUnitId) const;

    // Fires the tracking addresses of `event` (macros replaced; [ERRORCODE] = errorCode).
    void Fire(const std::string& event, const std::vector<std::string>& urls, int errorCode = 0);

private:
    struct Inbox {
        std::mutex mutex;
        std::vector<std::function<void()>> actions;
    };
    struct PendingLoad {
        std::uint64_t id = 0;
        AdSourceRequest request;
        LoadDone done;
        double delay = 0;
    };
    struct Session {
        std::shared_ptr<detail::AdState> state;
        std::function<void(const AdReward&)> onEarned;
        AdOnScreen view;
        bool started = false;
        int quartilesFired = 0;
        bool closing = false;
    };
    struct Banner {
        BannerView* view = nullptr;
        std::string unit;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
        bool shown = false;
        bool loading = false;
        std::uint64_t loadSerial = 0;
        std::shared_ptr<detail::AdState> ad;
        bool impressionDone = false;
    };

    storage::Settings& Settings() const;
    void StartLoad(PendingLoad load);
    void FinishLoad(std::uint64_t id, PendingLoad load, AdSourceResult result);
    void Raise(std::function<void()> action);  // at the next Update
    void EndSession(bool failed, const AdError* error);
    void AdvanceSession(double dt);
    template <class F>
    void RaiseAd(const std::shared_ptr<detail::AdState>& s, F&& f);

    Options options_;
    bool ownsCacheDir_ = false;
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    double clock_ = 0;
    bool initialized_ = false;
    bool initializing_ = false;
    std::vector<std::function<void(const InitializationStatus&)>> initWaiters_;
    std::map<AdFormat, AdScript> scripts_;
    std::vector<PendingLoad> delayed_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::pair<AdFormat, std::string>> inFlight_;
    std::vector<std::weak_ptr<detail::AdState>> ads_;
    mutable std::map<std::string, UnitState> unitStats_;
    std::unique_ptr<Session> current_;
    std::map<int, Banner> banners_;
    std::deque<TrackingRecord> tracking_;
    std::map<std::string, int> trackingCounts_;
    int trackingSent_ = 0;
    int trackingInFlight_ = 0;
    int trackingFailed_ = 0;
    int trackingDropped_ = 0;
    std::uint64_t nextTracking_ = 1;
    std::optional<std::string> consentError_;
    bool consentFormUp_ = false;
    ConsentFormOnScreen consentForm_;
    std::vector<std::function<void(std::optional<FormError>)>> consentWaiters_;
};

}  // namespace plexo::sdk
