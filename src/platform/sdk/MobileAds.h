#pragma once
// The ad-mediation SDK of this desktop: start-up, the four full-screen formats
// (interstitial, rewarded, rewarded interstitial, app-open) and banner views.
// Ads come from a VAST 4.x server per ad-unit id (stored settings) or from the
// built-in test network; AdPresentation.h is what a front end draws of them.
//
// Everything here is called on the game's main thread. Completions and ad
// events are raised on the main thread too, during the SDK's frame update
// (AdSdkDriver), never inside the call that caused them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plexo::sdk {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open".
const char* ToString(AdFormat format);
std::optional<AdFormat> AdFormatFromString(const std::string& name);

// What a load asks for. Extras travel with the request (text to text), e.g.
// "collapsible" -> "bottom".
struct AdRequest {
    std::map<std::string, std::string> extras;
    std::vector<std::string> keywords;
};

enum class AdValuePrecision { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
// "Unknown", "Estimated", "PublisherProvided", "Precise".
const char* ToString(AdValuePrecision precision);

// One paid impression.
struct AdValue {
    std::int64_t valueMicros = 0;  // millionths of the currency unit
    std::string currencyCode;
    AdValuePrecision precision = AdValuePrecision::Unknown;
};

struct AdReward {
    std::string type = "reward";
    double amount = 1;
};

// Load and show errors. Codes are stable; messages are for people.
struct AdError {
    enum Code {
        InternalError = 0,
        InvalidRequest = 1,   // no unit id, no source for the unit, bad address
        NetworkError = 2,     // unreachable, timed out, HTTP error
        NoFill = 3,           // the server has no ad ("No fill")
        InvalidResponse = 4,  // malformed, oversized or unsupported VAST, wrapper loops and depth
        MediaError = 5,       // missing, unsupported or unreachable media
        NotConsented = 6,     // consent gate closed
        AdReused = 10,        // show of an ad that was already shown
        NotReady = 11,        // show of a destroyed ad, or while another ad is on screen
        ShowFailed = 12,      // the front end could not present it (e.g. video not decodable)
    };
    int code = InternalError;
    std::string domain = "plexo.ads";
    std::string message;
    // The cause reported by the ad source, when there is one.
    std::string cause;

    int GetCode() const { return code; }
    const std::string& GetMessage() const { return message; }
    std::string ToString() const;  // "Code: 3, Message: No fill, Domain: plexo.ads"
    std::string ToJson() const;    // {"code":3,"domain":"plexo.ads","message":"No fill",...}
};

// What the server said about a filled ad.
struct ResponseInfo {
    // The class name of the mediation adapter that served the ad (the VAST AdSystem).
    std::string mediationAdapterClassName;
    std::string responseId;
    // Response extras (mediation_group_name, mediation_ab_test_name,
    // mediation_ab_test_variant, ...); absent when the server sent none.
    std::optional<std::map<std::string, std::string>> responseExtras;
    // Where the ad came from ("test network" or the request address).
    std::string source;

    const std::string& GetMediationAdapterClassName() const { return mediationAdapterClassName; }
    const std::optional<std::map<std::string, std::string>>& GetResponseExtras() const { return responseExtras; }
    std::string ToString() const;
    std::string ToJson() const;
};

struct AdapterStatus {
    enum class State { NotReady = 0, Ready = 1 };
    State initializationState = State::NotReady;
    std::string description;
    int latencyMillis = 0;
};

struct InitializationStatus {
    // Adapter class name -> status.
    std::map<std::string, AdapterStatus> adapterStatusMap;
};

struct RequestConfiguration {
    enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };
    enum class TagForUnderAgeOfConsent { Unspecified = -1, False = 0, True = 1 };
    std::string maxAdContentRating;  // "", "G", "PG", "T", "MA"
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    std::vector<std::string> testDeviceIds;
    bool sameAppKeyEnabled = true;
    std::string ToJson() const;
};

// Per-ad events, shared by every format (banners have the same set).
struct AdEvents {
    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

namespace detail {
struct AdState;
}

// A loaded full-screen ad. The caller holds it; Destroy() (or dropping the last
// reference while it is not on screen) releases its cached media.
class FullScreenAd : public AdEvents {
public:
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdFormat Format() const;
    const std::string& AdUnitId() const;
    // Loaded, not yet shown, not destroyed, and nothing else on screen.
    bool CanShowAd() const;
    // After this, CanShowAd is false and no event of this ad is raised again.
    void Destroy();
    bool IsDestroyed() const;
    // Null once destroyed.
    const ResponseInfo* GetResponseInfo() const;

protected:
    explicit FullScreenAd(std::shared_ptr<detail::AdState> state);
    void ShowInternal(std::function<void(const AdReward&)> onEarned);
    std::shared_ptr<detail::AdState> state_;
    friend class AdService;
};

template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class InterstitialAd : public FullScreenAd {
public:
    static void Load(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<InterstitialAd> done);
    void Show();

private:
    using FullScreenAd::FullScreenAd;
    friend class AdService;
};

class AppOpenAd : public FullScreenAd {
public:
    static void Load(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<AppOpenAd> done);
    void Show();

private:
    using FullScreenAd::FullScreenAd;
    friend class AdService;
};

class RewardedAd : public FullScreenAd {
public:
    static void Load(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<RewardedAd> done);
    // `onUserEarnedReward` runs when the player has watched to the end, before
    // the ad closes.
    void Show(std::function<void(const AdReward&)> onUserEarnedReward);
    AdReward GetRewardItem() const;

private:
    using FullScreenAd::FullScreenAd;
    friend class AdService;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    static void Load(const std::string& adUnitId, const AdRequest& request,
                     AdLoadCallback<RewardedInterstitialAd> done);
    void Show(std::function<void(const AdReward&)> onUserEarnedReward);
    AdReward GetRewardItem() const;

private:
    using FullScreenAd::FullScreenAd;
    friend class AdService;
};

// Banner sizes in density-independent units (dp); pixels = dp x Screen::dpi()/160.
struct AdSize {
    enum class Kind { Standard, AnchoredAdaptive, MediumRectangle };
    static constexpr int FullWidth = -1;
    Kind kind = Kind::Standard;
    int width = 320;  // dp, or FullWidth
    int height = 50;  // dp (adaptive: computed from the width)

    static AdSize Banner() { return {}; }
    static AdSize MediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
    // The anchored adaptive size for the current orientation at `widthDp`
    // (FullWidth: the screen's width): height = width x 50/320, at least 50 dp,
    // at most 90 dp and 15% of the screen height.
    static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int widthDp);
};

enum class AdPosition { Top, Bottom, Center };

class BannerView : public AdEvents {
public:
    BannerView(const std::string& adUnitId, AdSize size, AdPosition position);
    ~BannerView();  // destroys it
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    bool IsDestroyed() const;
    float GetHeightInPixels() const;
    float GetWidthInPixels() const;
    const std::string& AdUnitId() const { return unit_; }
    AdSize Size() const { return size_; }
    AdPosition Position() const { return position_; }
    // Null before the first load and once destroyed.
    const ResponseInfo* GetResponseInfo() const;
    // The view's id in AdPresentation::Banners().
    int Id() const { return id_; }

private:
    int id_ = 0;
    std::string unit_;
    AdSize size_;
    AdPosition position_;
};

class MobileAds {
public:
    // Starts the SDK once; `done` gets every mediation adapter's status.
    static void Initialize(std::function<void(const InitializationStatus&)> done);
    static bool IsInitialized();
    static void SetRequestConfiguration(const RequestConfiguration& configuration);
    static RequestConfiguration GetRequestConfiguration();
    // Kept for callers written against phone SDKs: events always arrive on the
    // main thread here (see the top of this file); the flag is reported.
    static void SetRaiseAdEventsOnMainThread(bool raise);
    static bool RaiseAdEventsOnMainThread();
    // The SDK's main-thread queue: callable from any thread; the action runs
    // at the next frame update of the SDK.
    static void ExecuteInUpdate(std::function<void()> action);
};

}  // namespace plexo::sdk
