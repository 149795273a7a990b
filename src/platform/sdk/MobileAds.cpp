// The public face of the ad SDK and the consent service: thin calls into the
// AdService in use (Sdk::Ads()).
#include "platform/sdk/MobileAds.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/json/Document.h"
#include "platform/sdk/AdPresentation.h"
#include "platform/sdk/AdService.h"
#include "platform/sdk/Consent.h"
#include "platform/sdk/Sdk.h"

namespace plexo::sdk {

namespace {
// Asked for on each call and not cached, so the wrappers below keep no reference to a service
// between calls.
AdService& Ads() { return Sdk::Ads(); }
}  // namespace

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::RewardedInterstitial: return "rewarded_interstitial";
        case AdFormat::AppOpen: return "app_open";
    }
    // Reached only by a value outside the enum, such as one made by a cast; without it the
    // function could run off its end.
    return "banner";
}

// Compares against ToString's own names, so the two directions cannot disagree. The match is
// exact: "rewarded" gives Rewarded, while "Rewarded" gives nullopt. A new format has to be added
// to this list as well as to the switch above, or its name will not be recognised.
std::optional<AdFormat> AdFormatFromString(const std::string& name) {
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                       AdFormat::AppOpen})
        if (name == ToString(f)) return f;
    return std::nullopt;
}

const char* ToString(AdValuePrecision precision) {
    switch (precision) {
        case AdValuePrecision::Unknown: return "Unknown";
        case AdValuePrecision::Estimated: return "Estimated";
        case AdValuePrecision::PublisherProvided: return "PublisherProvided";
        case AdValuePrecision::Precise: return "Precise";
    }
    return "Unknown";
}

std::string AdError::ToString() const {
    std::string s = "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
    if (!cause.empty()) s += ", Cause: " + cause;
    return s;
}

std::string AdError::ToJson() const {
    // The order written here does not matter, since nlohmann::json keeps object keys sorted by
    // name; an added "cause" therefore comes before "code".
    nlohmann::json j = {{"code", code}, {"domain", domain}, {"message", message}};
    if (!cause.empty()) j["cause"] = cause;
    return json::DumpDocument(j);
}

std::string ResponseInfo::ToString() const {
    std::string s = "Response ID: " + (responseId.empty() ? std::string("null") : responseId) +
                    ", Mediation Adapter Class Name: " + mediationAdapterClassName;
    // Absent extras add nothing to the text, while a present but empty map still adds ", Response
    // Extras: {}".
    if (responseExtras) {
        s += ", Response Extras: {";
        bool first = true;
        for (const auto& [k, v] : *responseExtras) {
            // The separator goes before every entry but the first, so a=1 and b=2 come out as
            // "{a=1, b=2}".
            s += (first ? "" : ", ") + k + "=" + v;
            first = false;
        }
        s += "}";
    }
    return s;
}

std::string ResponseInfo::ToJson() const {
    nlohmann::json j = {{"responseId", responseId},
                        {"mediationAdapterClassName", mediationAdapterClassName},
                        {"source", source}};
    // The key is written in either case: a default-built json value is null, which keeps "the
    // server sent no extras" distinct from an empty object.
    j["responseExtras"] = responseExtras ? nlohmann::json(*responseExtras) : nlohmann::json();
    return json::DumpDocument(j);
}

std::string RequestConfiguration::ToJson() const {
    // The two tags go out as the numbers of their enums: -1 unspecified, 0 false, 1 true.
    // Renumbering those enums would change this output.
    nlohmann::json j = {{"MaxAdContentRating", maxAdContentRating},
                        {"TagForChildDirectedTreatment", static_cast<int>(tagForChildDirectedTreatment)},
                        {"TagForUnderAgeOfConsent", static_cast<int>(tagForUnderAgeOfConsent)},
                        {"TestDeviceIds", testDeviceIds},
                        {"SameAppKeyEnabled", sameAppKeyEnabled}};
    return json::DumpDocument(j);
}

// --- full-screen ads ---

FullScreenAd::FullScreenAd(std::shared_ptr<detail::AdState> state) : state_(std::move(state)) {
    // A raw back pointer from the shared state to this object. It needs a non-null state, and it
    // holds because the object cannot be copied and the destructor clears it.
    state_->owner = this;
}

FullScreenAd::~FullScreenAd() {
    // Other holders of the shared state can keep it alive after this object is gone; clearing the
    // pointer keeps them from reaching a dead ad.
    if (state_) state_->owner = nullptr;
}

AdFormat FullScreenAd::Format() const { return state_->format; }
const std::string& FullScreenAd::AdUnitId() const { return state_->adUnitId; }
bool FullScreenAd::CanShowAd() const { return Ads().CanShow(*state_); }
// Only the flag changes. The state itself stays, so Format, AdUnitId and IsDestroyed can still be
// asked afterwards, and calling this twice is harmless.
void FullScreenAd::Destroy() { state_->destroyed = true; }
bool FullScreenAd::IsDestroyed() const { return state_->destroyed; }
const ResponseInfo* FullScreenAd::GetResponseInfo() const {
    // The pointer leads into the shared state, so it must not be used after that state is gone.
    return state_->destroyed ? nullptr : &state_->creative.response;
}
void FullScreenAd::ShowInternal(std::function<void(const AdReward&)> onEarned) {
    // Passes the shared state and not this object, so the service can hold on to what is being
    // shown even if the caller drops the ad.
    Ads().Show(state_, std::move(onEarned));
}

namespace {
// The common path of the four Load functions. The service answers with a bare state or an error;
// the wrapper below turns a state into the typed ad through `make` and passes an error on with a
// null ad.
template <class Ad, class Make>
void LoadAs(AdFormat format, const std::string& unit, const AdRequest& request, AdLoadCallback<Ad> done, Make make) {
    Ads().Load(format, unit, request,
               [done = std::move(done), make](std::shared_ptr<detail::AdState> state, std::optional<AdError> error) {
                   // An empty callback does not stop the load; its result is simply dropped here,
                   // before any ad object is made.
                   if (!done) return;
                   // The state decides the outcome: with one, the caller gets an ad and nullopt;
                   // without one, a null ad and the error. Callers can therefore test the ad
                   // pointer alone.
                   if (state)
                       done(make(std::move(state)), std::nullopt);
                   else
                       done(nullptr, std::move(error));
               });
}
}  // namespace

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<InterstitialAd> done) {
    LoadAs<InterstitialAd>(AdFormat::Interstitial, adUnitId, request, std::move(done), [](auto s) {
        // Plain `new` because the constructor is not public and std::make_shared could not reach
        // it. The lambda can, being written inside a member of the class; the other three Load
        // functions rely on the same thing.
        return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(s)));
    });
}
// The null becomes an empty std::function, as this format has no reward to report.
void InterstitialAd::Show() { ShowInternal(nullptr); }

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<AppOpenAd> done) {
    LoadAs<AppOpenAd>(AdFormat::AppOpen, adUnitId, request, std::move(done),
                      [](auto s) { return std::shared_ptr<AppOpenAd>(new AppOpenAd(std::move(s))); });
}
void AppOpenAd::Show() { ShowInternal(nullptr); }

void RewardedAd::Load(const std::string& adUnitId, const AdRequest& request, AdLoadCallback<RewardedAd> done) {
    LoadAs<RewardedAd>(AdFormat::Rewarded, adUnitId, request, std::move(done),
                       [](auto s) { return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(s))); });
}
void RewardedAd::Show(std::function<void(const AdReward&)> onUserEarnedReward) {
    ShowInternal(std::move(onUserEarnedReward));
}
AdReward RewardedAd::GetRewardItem() const { return {}; }

void RewardedInterstitialAd::Load(const std::string& adUnitId, const AdRequest& request,
                                  AdLoadCallback<RewardedInterstitialAd> done) {
    LoadAs<RewardedInterstitialAd>(AdFormat::RewardedInterstitial, adUnitId, request, std::move(done), [](auto s) {
        return std::shared_ptr<RewardedInterstitialAd>(new RewardedInterstitialAd(std::move(s)));
    });
}
void RewardedInterstitialAd::Show(std::function<void(const AdReward&)> onUserEarnedReward) {
    ShowInternal(std::move(onUserEarnedReward));
}
AdReward RewardedInterstitialAd::GetRewardItem() const { return {}; }

// --- banners ---

AdSize AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int widthDp) {
    // Pixels per dp, with 160 dpi as 1.0, so 320 dpi gives 2.0. The floor of 0.5 keeps the
    // divisions below sound when the reported dpi is zero or very low.
    float density = std::max(0.5f, engine::Screen::dpi() / 160.0f);
    double w = widthDp == FullWidth ? engine::Screen::width() / density : widthDp;
    double screenHeightDp = engine::Screen::height() / density;
    // The smallest of the three limits wins. A 1080x1920 screen at 320 dpi is 540x960 dp: the
    // width gives 84.4, the cap is 90 and 15% of the height is 144, so the banner is 84 dp high.
    double h = std::min({w * 50.0 / 320.0, 90.0, 0.15 * screenHeightDp});
    AdSize s;
    s.kind = Kind::AnchoredAdaptive;
    // Keeps FullWidth (-1) as it was given and not the width worked out above. The height, by
    // contrast, is fixed now, so a size made before the screen changes keeps its old height.
    s.width = widthDp;
    // The 50 dp minimum is applied last and so beats the 15% limit: at 640x300 dp that limit gives
    // 45, and the result is still 50.
    s.height = std::max(50, static_cast<int>(std::lround(h)));
    return s;
}

BannerView::BannerView(const std::string& adUnitId, AdSize size, AdPosition position)
    : unit_(adUnitId), size_(size), position_(position) {
    // The service is given this object's address, which is why the view cannot be copied and why
    // its destructor has to remove the banner.
    id_ = Ads().AddBanner(this, adUnitId, size, position);
}
BannerView::~BannerView() { Destroy(); }

void BannerView::LoadAd(const AdRequest& request) {
    // Loading a destroyed view does nothing, and no load-failed event is raised from here.
    if (!IsDestroyed()) Ads().LoadBanner(id_, request);
}
void BannerView::Show() { Ads().SetBannerVisible(id_, true); }
void BannerView::Hide() { Ads().SetBannerVisible(id_, false); }
void BannerView::Destroy() {
    // HasAds is checked because a view may be destroyed when there is no ad service. The id is
    // zeroed either way, so an explicit Destroy followed by the destructor removes the banner only
    // once.
    if (id_ && Sdk::HasAds()) Ads().RemoveBanner(id_);
    id_ = 0;
}
// A view also counts as destroyed when the service no longer knows its id, even if Destroy was
// never called on it. With id 0 the service is not asked.
bool BannerView::IsDestroyed() const { return id_ == 0 || !Ads().HasBanner(id_); }
float BannerView::GetHeightInPixels() const { return static_cast<float>(Ads().BannerHeightPx(id_)); }
float BannerView::GetWidthInPixels() const { return static_cast<float>(Ads().BannerWidthPx(id_)); }
const ResponseInfo* BannerView::GetResponseInfo() const { return Ads().BannerResponse(id_); }
// --- start-up ---

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) { Ads().Initialize(std::move(done)); }
bool MobileAds::IsInitialized() { return Ads().Initialized(); }
// Replaces the whole configuration. To change one field, get the current one, edit it and set it
// again, or the other fields fall back to what the new object holds.
void MobileAds::SetRequestConfiguration(const RequestConfiguration& c) { Ads().requestConfiguration = c; }
RequestConfiguration MobileAds::GetRequestConfiguration() { return Ads().requestConfiguration; }
void MobileAds::SetRaiseAdEventsOnMainThread(bool raise) { Ads().raiseOnMainThread = raise; }
bool MobileAds::RaiseAdEventsOnMainThread() { return Ads().raiseOnMainThread; }
void MobileAds::ExecuteInUpdate(std::function<void()> action) { Ads().Post(std::move(action)); }

// --- consent ---

std::string FormError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::Obtained: return "Obtained";
    }
    return "Unknown";
}

void ConsentInformation::Update(const ConsentRequestParameters& p, std::function<void(std::optional<FormError>)> done) {
    Ads().UpdateConsent(p, std::move(done));
}
bool ConsentInformation::CanRequestAds() { return Ads().CanRequestAds(); }
ConsentStatus ConsentInformation::GetConsentStatus() { return Ads().GetConsentStatus(); }
bool ConsentInformation::Personalized() { return Ads().Personalized(); }
void ConsentInformation::Reset() { Ads().ResetConsent(); }

void ConsentForm::LoadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> done) {
    // Both consent entry points share one service call; false marks this conditional form, true
    // the privacy options form below.
    Ads().ShowConsentForm(false, std::move(done));
}
void ConsentForm::ShowPrivacyOptionsForm(std::function<void(std::optional<FormError>)> done) {
    Ads().ShowConsentForm(true, std::move(done));
}

// Setting a key again overwrites its earlier value.
void PartnerConsent::SetConsentMetaData(const std::string& key, bool value) { Ads().partnerConsent[key] = value; }
std::optional<bool> PartnerConsent::GetConsentMetaData(const std::string& key) {
    auto& m = Ads().partnerConsent;
    // Uses find because operator[] would add the missing key as false, and "never set" (nullopt)
    // could then no longer be told from a stored false.
    auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

// --- presentation ---

const AdOnScreen* AdPresentation::Current() { return Ads().Current(); }
std::vector<BannerOnScreen> AdPresentation::Banners() { return Ads().VisibleBanners(); }
// This and the other player actions return the service's result and pass `why` through untouched,
// so the rules for them belong in AdService.
bool AdPresentation::Close(std::string* why) { return Ads().Close(why); }
bool AdPresentation::Skip(std::string* why) { return Ads().Skip(why); }
bool AdPresentation::Click(std::string* why) { return Ads().Click(why); }
bool AdPresentation::Finish(std::string* why) { return Ads().Finish(why); }
bool AdPresentation::FailToShow(const std::string& message, std::string* why) {
    return Ads().FailToShow(message, why);
}
void AdPresentation::SetCloseAtEnd(bool close) { Ads().closeAtEnd = close; }
// The id is the one BannerView::Id() gives, which becomes 0 once the view is destroyed.
bool AdPresentation::ClickBanner(int id, std::string* why) { return Ads().ClickBanner(id, why); }
const ConsentFormOnScreen* AdPresentation::ConsentForm() { return Ads().ConsentForm(); }
bool AdPresentation::AnswerConsent(bool personalized, std::string* why) {
    return Ads().AnswerConsent(personalized, why);
}

}  // namespace plexo::sdk
