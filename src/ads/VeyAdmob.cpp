/*
 * Serves seven ad formats through the Google Mobile Ads SDK. Awake asks for consent, Initialize
 * stores the ids and starts a wait for that consent, and only then is the SDK started, which sets
 * Inited and begins loading. Each full-screen format keeps one ad object: Load replaces it,
 * Register attaches its handlers, Show stores the caller's callbacks, and the close or failure
 * handler runs them and loads the next ad. Ad event handlers pass through Queue, so they run in
 * the SDK's update step and only while the adapter still exists. Results go to the rest of the
 * game through VeyAdsEventListener.
 */
#include "ads/VeyAdmob.h"

#include <nlohmann/json.hpp>

#include "ads/VeyAds.h"
#include "ads/VeyAdsEventListener.h"
#include "ads/VeyLevelManager.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/json/Document.h"
#include "platform/sdk/Consent.h"
#include "services/LogManager.h"
#include "services/VeyClock.h"
#include "services/VeyGame.h"

namespace plexo {

namespace {

// Registered during static initialisation, so the registry has the reset hook before any adapter
// exists.
const engine::ResetRegistry::Registration g_reset("admob adapter", [] { VeyAdmob::ResetStatics(); });

// Age limit for a loaded ad. The tests use a strict comparison, so an age of exactly 3600 seconds
// still counts as ready and 3601 does not.
constexpr double kExpirySeconds = 3600.0;

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// Listeners receive the SDK error as its JSON text, not as an SDK type.
VeyAdsAdError ErrorOf(const sdk::AdError& e) { return {e.ToJson()}; }

// Runs a held callback (a copy: the callback may replace what is held) and then
// clears it.
template <class F, class... Args>
void CallThenClear(F& held, Args... args) {
    F f = held;
    if (f) f(args...);
    held = nullptr;
}

// An empty id leaves the unit as it was, so a config that fills in only some ids replaces only
// those.
void SetId(AdsUnit& unit, const std::string& id) {
    if (!id.empty()) unit.SetAdId(id);
}

}  // namespace

// These members belong to the class, not to one adapter, so subscribers and the analytics hook
// would otherwise outlive the object that used them.
void VeyAdmob::ResetStatics() {
    onConfigBannerHeight.Clear();
    isConfigBannerHeight = false;
    logAnalyticsEvent = nullptr;
}

VeyAdmob::~VeyAdmob() = default;

// The analytics hook is optional: while none is set, the event is dropped.
void VeyAdmob::LogEventByName(const char* name) {
    if (logAnalyticsEvent) logAnalyticsEvent(name);
}

// Moves work from an SDK callback into the SDK's update step. The adapter can be destroyed between
// the two, so only a reference that can be tested is captured, and it is resolved again just
// before the handler runs. If the adapter is gone, the handler is dropped without a call.
void VeyAdmob::Queue(std::function<void(VeyAdmob&)> handler) {
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::MobileAds::ExecuteInUpdate([self, handler = std::move(handler)] {
        if (auto* a = self.Get()) handler(*a);
    });
}

// Delays an action without blocking; the close handlers use it to put a second between a closed ad
// and the next load.
void VeyAdmob::After(float seconds, std::function<void(VeyAdmob&)> action) {
    StartRoutine(AfterRoutine(seconds, std::move(action)));
}

// Both parameters are taken by value on purpose: the coroutine frame then owns them across the
// wait. A reference to the caller's temporary would dangle by the time the action runs.
engine::Routine VeyAdmob::AfterRoutine(float seconds, std::function<void(VeyAdmob&)> action) {
    co_await engine::Wait(seconds);
    action(*this);
}

// Sets the flag on the shared VeyAds service and does nothing if that service is not available.
// The adapter does not clear the flag again.
void VeyAdmob::LockAppOpen() {
    if (auto* ads = VeyGame::Get<VeyAds>()) ads->LockAppOpenAds = true;
}

// --- consent and start-up ---

void VeyAdmob::Awake() {
    // The consent flow may start only once per adapter; a second Awake would otherwise reset
    // Inited and send another request.
    if (consentStarted_) return;
    consentStarted_ = true;
    Inited = false;
    // Even with this setting the ad handlers below still go through Queue, which also gives them
    // the check that the adapter is alive.
    sdk::MobileAds::SetRaiseAdEventsOnMainThread(true);
    sdk::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = false;
    // The consent answer can arrive after this object is destroyed, so the callback holds a
    // testable reference and not a plain pointer.
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::ConsentInformation::Update(request, [self](std::optional<sdk::FormError> error) {
        if (auto* a = self.Get()) a->OnConsentUpdated(std::move(error));
    });
    // Read at once, without waiting for the update's answer. If requests are already allowed,
    // WaitForConsentUpdate can finish on its next check.
    canRequestAds = sdk::ConsentInformation::CanRequestAds();
    LogManager::Log(std::string("Can Request Ads: ") + TrueFalse(canRequestAds));
}

// Handles the answer to the consent request. An error does not by itself forbid ads: the SDK's
// current verdict is stored, and the form step is skipped. Without an error the verdict is stored
// first and the form is then loaded and shown if it is required.
void VeyAdmob::OnConsentUpdated(std::optional<sdk::FormError> error) {
    if (error) {
        canRequestAds = sdk::ConsentInformation::CanRequestAds();
        LogManager::Log(error->message);
        return;
    }
    const bool answer = sdk::ConsentInformation::CanRequestAds();
    LogManager::Log(std::string("Can request ads: ") + TrueFalse(answer));
    // Stored before the form is requested, so a player who needs no form does not wait for the
    // form callback.
    canRequestAds = answer;
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::ConsentForm::LoadAndShowConsentFormIfRequired([self](std::optional<sdk::FormError> formError) {
        auto* a = self.Get();
        if (!a) return;
        // The player's choice in the form can change the verdict, so it is read again here. It is
        // updated before the error is looked at, which means a form error is logged but does not
        // block ads.
        a->canRequestAds = sdk::ConsentInformation::CanRequestAds();
        if (formError) LogManager::Log(formError->message);
    });
}

// Sets the ids first and starts the wait for consent last, so loading cannot begin with units that
// were not configured. A later call refreshes the config and ids but does not start a second wait.
void VeyAdmob::Initialize(bool isTest, std::shared_ptr<Ads_Config> config) {
    IsTest = isTest;
    ads_Config = std::move(config);
    ConfigAdsId();
    if (IsTest) {
        struct Sample {
            AdsUnit* unit;
            const char* android;
            const char* ios;
        };
        // One row for each of the seven units, with its Android and iOS sample id. The standard
        // and rectangle banners share the same pair. A new format needs its own row, or this loop
        // will not mark its unit as a test unit.
        const Sample samples[] = {
            {&BannerID, "ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/2934735716"},
            {&rectangleBannerId, "ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/2934735716"},
            {&CollapsibleBannerID, "ca-app-pub-3940256099942544/2014213617", "ca-app-pub-3940256099942544/8388050270"},
            {&InterstitialID, "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/4411468910"},
            {&RewardVideoID, "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/1712485313"},
            {&AppOpenID, "ca-app-pub-3940256099942544/3419835294", "ca-app-pub-3940256099942544/5662855259"},
            {&RewardedInterstitialID, "ca-app-pub-3940256099942544/5354046379",
             "ca-app-pub-3940256099942544/6978759866"},
        };
        for (const Sample& s : samples) {
            // The loop writes only the test fields, so the configured ids set by ConfigAdsId are
            // not touched by it.
            s.unit->IsTest = true;
            s.unit->Android_Test = s.android;
            s.unit->IOS_Test = s.ios;
        }
    }
    // The flag stays set after the wait ends, so repeated Initialize calls cannot start the SDK
    // twice through this path.
    if (!waitingForConsent_) {
        waitingForConsent_ = true;
        StartRoutine(WaitForConsentUpdate());
    }
}

// Checks the verdict once per frame and returns control to the engine in between. There is no time
// limit: while the verdict stays false, the SDK is not started and no format loads.
engine::Routine VeyAdmob::WaitForConsentUpdate() {
    while (!canRequestAds) co_await engine::NextFrame();
    sdk::PartnerConsent::SetConsentMetaData("gdpr.consent", true);
    InitAds();
}

// The completion callback only forwards to the update step. It captures a copy of the status
// there, because the reference it was given need not outlive the callback.
void VeyAdmob::InitAds() {
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::MobileAds::Initialize([self](const sdk::InitializationStatus& status) {
        sdk::MobileAds::ExecuteInUpdate([self, status] {
            if (auto* a = self.Get()) a->OnSdkInitialized(status);
        });
    });
}

// Final step of start-up. Mediation adapters that are not ready are only logged, so one slow
// partner network does not hold back the others.
void VeyAdmob::OnSdkInitialized(const sdk::InitializationStatus& status) {
    if (IsTest) LogManager::Log("Response là " + sdk::MobileAds::GetRequestConfiguration().ToJson());
    for (const auto& [name, adapter] : status.adapterStatusMap) {
        if (adapter.initializationState == sdk::AdapterStatus::State::NotReady)
            LogManager::Log("Adapter: " + name + " not ready.");
        else
            LogManager::Log("Adapter: " + name + " is initialized.");
    }
    // Must be set before the routine starts: InitAdsRoutine has no wait ahead of the banner, and
    // each Load method returns early while Inited is false.
    Inited = true;
    StartRoutine(InitAdsRoutine());
}

// --- ad-unit ids ---

void VeyAdmob::ConfigAdsId() {
    // A null config leaves the units with the ids they already had.
    LogManager::Log("Config ads Ids");
    if (ads_Config) {
        const Ads_Config& c = *ads_Config;
        SetId(BannerID, c.banner.banner_id);
        SetId(rectangleBannerId, c.banner.bigbanner_id);
        SetId(CollapsibleBannerID, c.banner.collapsiblebanner_id);
        SetId(InterstitialID, c.interstitial.main_ads_id);
        SetId(RewardVideoID, c.rewarded.rewarded_id);
        SetId(AppOpenID, c.open_ads.openads_id);
        SetId(RewardedInterstitialID, c.rewarded_inter.rewarded_inter_id);
    }
    // Has to come last, because the lines above set the main interstitial id and this rule may
    // replace it with the secondary one.
    ApplyInterstitialUnitRule();
}

// Applies a config that arrives later. Besides refreshing the ids as ConfigAdsId does, it settles
// which large banner is used and creates it. A null config replaces the stored one but changes
// neither ids nor switches.
void VeyAdmob::OnRemoteConfigFetched(std::shared_ptr<Ads_Config> config) {
    LogManager::Log("Fetch Complete and config ads ids");
    ads_Config = std::move(config);
    if (ads_Config) {
        const Ads_Config& c = *ads_Config;
        SetId(BannerID, c.banner.banner_id);
        SetId(rectangleBannerId, c.banner.bigbanner_id);
        SetId(CollapsibleBannerID, c.banner.collapsiblebanner_id);
        // The big banner: the configured kind, when the scene serves either.
        if (EnableRectangleBanner || EnableCollapsibleBanner) {
            // Both switches are written, so exactly one of the two banners is enabled afterwards.
            // For example, a scene that enabled only the rectangle banner ends up with only the
            // collapsible one when enable_collapsible is true. If the SDK has not started yet, the
            // view is still created, but its load returns early and is left to a later request.
            if (c.banner.enable_collapsible) {
                EnableRectangleBanner = false;
                EnableCollapsibleBanner = true;
                InitCollapsibleBanner();
            } else {
                EnableCollapsibleBanner = false;
                EnableRectangleBanner = true;
                InitRectangleBanner();
            }
        }
        SetId(InterstitialID, c.interstitial.main_ads_id);
        SetId(RewardVideoID, c.rewarded.rewarded_id);
        SetId(AppOpenID, c.open_ads.openads_id);
        SetId(RewardedInterstitialID, c.rewarded_inter.rewarded_inter_id);
    }
    ApplyInterstitialUnitRule();
}

// Chooses the secondary interstitial unit for early levels. The comparison is strict: with
// level_change_ads_id at 5, level 4 switches to sub_ads_id, while at level 5 the unit keeps the id
// it has. An empty sub_ads_id or a disabled interstitial config also leaves the id alone.
void VeyAdmob::ApplyInterstitialUnitRule() {
    if (!ads_Config) return;
    const Inter_Ad_Config& i = ads_Config->interstitial;
    if (i.on && VeyLevelManager::CurrentLevel() < i.level_change_ads_id && !i.sub_ads_id.empty())
        InterstitialID.SetAdId(i.sub_ads_id);
}

// --- the revenue record ---

VeyAdsAdValue VeyAdmob::MakeAdValue(const sdk::AdValue& value, bool held, const sdk::ResponseInfo* response,
                                    bool banner, const char* adFormat, ActionShowAds action, std::string unitId) {
    // Builds the common revenue record for all formats. The caller says through held whether the
    // ad object still exists, because the paid handler runs later than the SDK event and the
    // object may be gone by then.
    VeyAdsAdValue v;
    // Three cases: no ad object, an object without response info, and a full response. The two
    // fallback texts are different values in the record: a held interstitial without a response
    // gives "Unknown", a banner in the same state gives "Unknow". Anything that groups by Network
    // will see them as separate names.
    if (!held)
        v.Network = "Unknow";
    else if (!response)
        v.Network = banner ? "Unknow" : "Unknown";
    else
        v.Network = response->GetMediationAdapterClassName();
    // The extras are optional, and so is each key in them. A key that is absent leaves its field
    // at the default, so ads served without a mediation group or test still give a valid record.
    if (held && response && response->GetResponseExtras()) {
        const auto& extras = *response->GetResponseExtras();
        if (auto it = extras.find("mediation_group_name"); it != extras.end()) v.mediationGroupName = it->second;
        if (auto it = extras.find("mediation_ab_test_name"); it != extras.end()) v.mediationABTestName = it->second;
        if (auto it = extras.find("mediation_ab_test_variant"); it != extras.end())
            v.mediationABTestVariant = it->second;
    }
    // AdMob states revenue in millionths of a currency unit, so 2500 micros is 0.0025. The raw
    // integer is kept beside the converted value, which avoids rounding when records are summed.
    v.Valuemicros = value.valueMicros;
    v.Value = VeyAdsAdValue::ValueFromMicros(value.valueMicros);
    v.Precision = sdk::ToString(value.precision);
    v.CurrencyCode = value.currencyCode;
    // The platform is the one that ran the mediation; the network that filled the ad is in
    // Network.
    v.Mediation_Platform = AdsNetwork::admob;
    v.Ad_Format = adFormat;
    v.actionShowAds = action;
    v.UnitID = std::move(unitId);
    return v;
}

// Enums are written as their integer values, so reordering AdsNetwork or ActionShowAds changes
// this output.
std::string VeyAdmob::ToJson(const VeyAdsAdValue& v) {
    nlohmann::json j = {{"Mediation_Platform", static_cast<int>(v.Mediation_Platform)},
                        {"Network", v.Network},
                        {"Precision", v.Precision},
                        {"Valuemicros", v.Valuemicros},
                        {"Value", v.Value},
                        {"CurrencyCode", v.CurrencyCode},
                        {"Ad_Format", v.Ad_Format},
                        {"UnitID", v.UnitID},
                        {"actionShowAds", static_cast<int>(v.actionShowAds)},
                        {"mediationGroupName", v.mediationGroupName},
                        {"mediationABTestName", v.mediationABTestName},
                        {"mediationABTestVariant", v.mediationABTestVariant}};
    return json::DumpDocument(j);
}

// --- interstitial ---

bool VeyAdmob::HaveReadyInterstitial() {
    // Ready means held, showable and no older than the limit. An expired ad is reported but not
    // destroyed here; it stays in place until the next load replaces it, so each further check
    // logs the expiry event again.
    if (!_interstitial) return false;
    if (_interstitial->CanShowAd() && VeyClock::SecondsSince(LastTimeInterstitialLoaded) > kExpirySeconds) {
        LogEventByName("Interstitial_Expired");
        return false;
    }
    return _interstitial->CanShowAd();
}

// The first load needs nothing beyond an ordinary one; handlers are attached once the ad has
// arrived.
void VeyAdmob::InitInterstitial() { LoadInterstitial(); }

void VeyAdmob::LoadInterstitial() {
    // Returns when the SDK is not started, the format is off or a request is already running, so
    // callers need not test these first.
    if (!Inited || !EnableInterstitial || isLoadingInterstitial) return;
    // The old ad is destroyed before the new one is requested, so none is ready until the answer
    // comes. Callers that want to keep a usable ad must check readiness first, as
    // RequestInterstitialOnUserAction does.
    if (_interstitial) {
        _interstitial->Destroy();
        _interstitial.reset();
    }
    // Checked again before each load, since the player's level may have changed since the config
    // was applied.
    ApplyInterstitialUnitRule();
    const std::string unit = InterstitialID.ID();
    // Set before the call, so a second request made while this one is running is turned away.
    isLoadingInterstitial = true;
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::InterstitialAd::Load(unit, sdk::AdRequest{},
                              [self](std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::AdError> error) {
                                  // Queue is a member function, so the adapter has to be alive
                                  // here as well as when the queued handler runs.
                                  if (!self) return;
                                  self->Queue([ad, error](VeyAdmob& a) {
                                      // Cleared for success and failure alike; if it stayed set
                                      // after a failure, no later load could start.
                                      a.isLoadingInterstitial = false;
                                      if (!error && ad) {
                                          a.LastTimeInterstitialLoaded = VeyClock::Now();
                                          VeyAdsEventListener::OnInterstitialLoadedAction.Invoke();
                                          a._interstitial = ad;
                                          a.RegisterInterstitialEvents();
                                          if (a.IsTest)
                                              LogManager::Log("Interstitial ad loaded with response : " +
                                                              (ad->GetResponseInfo() ? ad->GetResponseInfo()->ToJson()
                                                                                     : std::string("null")));
                                      } else if (a.IsTest) {
                                          // The SDK may give neither an ad nor an error; an empty
                                          // error then stands in, so the log and listener still
                                          // get a value.
                                          sdk::AdError e = error.value_or(sdk::AdError{});
                                          LogManager::Log("interstitial ad failed to load an ad with error : " +
                                                          e.GetMessage());
                                          VeyAdsEventListener::OnInterstitialFailedToLoadAction.Invoke(ErrorOf(e));
                                      }
                                  });
                              });
}

// Attaches handlers to the ad now held, so it must be called again for each newly loaded ad. The
// handlers capture only the reference to the adapter, not the shared pointer to the ad, so the ad
// does not keep itself alive through its own handlers.
void VeyAdmob::RegisterInterstitialEvents() {
    if (!_interstitial) return;
    sdk::InterstitialAd& ad = *_interstitial;
    engine::ObjectRef<VeyAdmob> self(this);
    ad.OnAdPaid = [self](const sdk::AdValue& value) {
        if (!self) return;
        self->Queue([value](VeyAdmob& a) {
            // The ad, placement and unit id are read when the queued handler runs, not when the
            // SDK raised the event. The null checks cover an ad that was destroyed in between.
            VeyAdsAdValue v = MakeAdValue(value, a._interstitial != nullptr,
                                          a._interstitial ? a._interstitial->GetResponseInfo() : nullptr, false,
                                          "inter", a.ActionShowAdsName, a.InterstitialID.ID());
            if (a.IsTest) LogManager::Log("OnPaidInterStitial" + ToJson(v));
            VeyAdsEventListener::OnInterstitialPaidAction.Invoke(v);
        });
    };
    ad.OnAdImpressionRecorded = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnInterstitialImpressionAction.Invoke(); });
    };
    ad.OnAdClicked = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnInterstitialClickAction.Invoke(); });
    };
    ad.OnAdFullScreenContentOpened = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            // ShowInterstitial has already set the lock; it is set again when the ad really opens.
            a.LockAppOpen();
            VeyAdsEventListener::OnInterstitialShowAction.Invoke();
        });
    };
    ad.OnAdFullScreenContentClosed = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            // The caller's callback runs before the listeners, so game flow resumes first.
            CallThenClear(a.OnInterstitialCloseAction);
            VeyAdsEventListener::OnInterstititalCloseAction.Invoke();
            // The next ad is loaded a second after closing, whether or not the caller had supplied
            // a callback.
            a.After(1.0f, [](VeyAdmob& b) { b.LoadInterstitial(); });
        });
    };
    ad.OnAdFullScreenContentFailed = [self](const sdk::AdError& error) {
        if (!self) return;
        self->Queue([error](VeyAdmob& a) {
            // A failed show ends in the same callback as a normal close, so the caller does not
            // hang waiting for an ad that never appeared. Unlike after a close, the next load
            // starts at once.
            CallThenClear(a.OnInterstitialCloseAction);
            a.LoadInterstitial();
            if (a.IsTest) VeyAdsEventListener::OnInterstitialFailedToShowAction.Invoke(ErrorOf(error));
        });
    };
}

// Whoever calls this gets onClose back in one of three ways: immediately when no ad is ready,
// after the ad closes, or after it fails to show. Code that must continue after an ad can
// therefore rely on that callback alone.
void VeyAdmob::ShowInterstitial(Callback onClose, ActionShowAds actionShowAdsName) {
    if (!HaveReadyInterstitial()) {
        if (onClose) onClose();
        return;
    }
    // Callback and placement are stored before Show, because the handlers read them from these
    // members once the ad is running.
    OnInterstitialCloseAction = std::move(onClose);
    ActionShowAdsName = actionShowAdsName;
    LockAppOpen();
    // Taken when the show is requested, not when the ad opens, so a show that then fails also
    // moves this time.
    VeyAds::LastTimeShowInterstitial = VeyClock::Now();
    _interstitial->Show();
}

void VeyAdmob::RequestInterstitialOnUserAction() {
    // Loading would destroy an ad that is still good, so a ready one ends the call here.
    if (HaveReadyInterstitial()) return;
    LogManager::Log("Request inter On User Action");
    LoadInterstitial();
}

// --- rewarded video ---

bool VeyAdmob::HaveReadyRewardVideo() {
    // Same age rule as the interstitial, with its own event name in analytics.
    if (!_rewardVideo) return false;
    if (_rewardVideo->CanShowAd() && VeyClock::SecondsSince(LastTimeRewardVideoLoaded) > kExpirySeconds) {
        LogEventByName("VideoReward_Expired");
        return false;
    }
    return _rewardVideo->CanShowAd();
}

void VeyAdmob::InitRewardVideo() { LoadRewardVideo(); }

void VeyAdmob::LoadRewardVideo() {
    // The same three guards as for the interstitial. The unit id does not depend on the level
    // here.
    if (!Inited || !EnableRewardVideo || isLoadingRewardVideo) return;
    if (_rewardVideo) {
        _rewardVideo->Destroy();
        _rewardVideo.reset();
    }
    const std::string unit = RewardVideoID.ID();
    isLoadingRewardVideo = true;
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::RewardedAd::Load(unit, sdk::AdRequest{},
                          [self](std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::AdError> error) {
                              if (!self) return;
                              self->Queue([ad, error](VeyAdmob& a) {
                                  a.isLoadingRewardVideo = false;
                                  if (!error && ad) {
                                      a.LastTimeRewardVideoLoaded = VeyClock::Now();
                                      // The ad is stored and its handlers attached before the
                                      // loaded event goes out, so a listener can show it right
                                      // away.
                                      a._rewardVideo = ad;
                                      a.RegisterRewardVideoEvents();
                                      VeyAdsEventListener::OnRewardVideoLoadedAction.Invoke();
                                      return;
                                  }
                                  // Reached for an error and also for an answer with no ad. The
                                  // log is written in every mode, the listener event only in test
                                  // mode.
                                  sdk::AdError e = error.value_or(sdk::AdError{});
                                  LogManager::Log("Reward ad failed to load an ad with error : " + e.ToString());
                                  if (a.IsTest) VeyAdsEventListener::OnRewardVideoFailedToLoadAction.Invoke(ErrorOf(e));
                              });
                          });
}

// As with the interstitial, this belongs to one ad object and is repeated after each load.
void VeyAdmob::RegisterRewardVideoEvents() {
    if (!_rewardVideo) return;
    sdk::RewardedAd& ad = *_rewardVideo;
    engine::ObjectRef<VeyAdmob> self(this);
    ad.OnAdPaid = [self](const sdk::AdValue& value) {
        if (!self) return;
        self->Queue([value](VeyAdmob& a) {
            // The placement comes from the last full-screen show of any format, because they share
            // ActionShowAdsName.
            VeyAdsAdValue v = MakeAdValue(value, a._rewardVideo != nullptr,
                                          a._rewardVideo ? a._rewardVideo->GetResponseInfo() : nullptr, false,
                                          "rewarded", a.ActionShowAdsName, a.RewardVideoID.ID());
            VeyAdsEventListener::OnRewardVideoPaidAction.Invoke(v);
        });
    };
    // No listener event for the impression.
    ad.OnAdImpressionRecorded = nullptr;
    ad.OnAdClicked = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnRewardVideoClickAction.Invoke(); });
    };
    ad.OnAdFullScreenContentOpened = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            a.LockAppOpen();
            VeyAdsEventListener::OnRewardVideoShowAction.Invoke();
        });
    };
    ad.OnAdFullScreenContentClosed = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            if (a.OnRewardVideoCloseAction) {
                // Copies are taken so that the call does not depend on the members, which a
                // callback may overwrite by starting another show.
                Callback earn = a.OnRewardVideoEarnAction;
                Callback close = a.OnRewardVideoCloseAction;
                // Only one of the two runs. A player who watched to the reward gets earn and not
                // close; a player who left early gets close. Callers should not expect close to
                // follow earn.
                if (a.canRewardByVideo) {
                    if (earn) earn();
                } else {
                    close();
                }
                a.OnRewardVideoCloseAction = nullptr;
                a.OnRewardVideoEarnAction = nullptr;
                // Reset so that a reward from this show cannot count for the next one.
                a.canRewardByVideo = false;
            }
            a.After(1.0f, [](VeyAdmob& b) { b.LoadRewardVideo(); });
        });
    };
    ad.OnAdFullScreenContentFailed = [self](const sdk::AdError& error) {
        if (!self) return;
        self->Queue([error](VeyAdmob& a) {
            // Neither a reward nor a close is reported for a failed show; the caller hears of it
            // through the callback it passed as onNoAds.
            CallThenClear(a.OnRewardVideoFailedToShowAction);
            a.LoadRewardVideo();
            if (a.IsTest) VeyAdsEventListener::OnRewardVideoFailedToShowAction.Invoke(ErrorOf(error));
        });
    };
}

// Shows the held ad and remembers three callbacks. With no ad ready, only onNoAds runs, at once,
// and nothing is stored. Otherwise the close handler later picks between earn and close, and the
// failure handler runs onNoAds.
void VeyAdmob::ShowRewardVideo(Callback onEarnReward, Callback onClose, Callback onNoAds,
                               ActionShowAds actionShowAdsName) {
    if (!HaveReadyRewardVideo()) {
        if (onNoAds) onNoAds();
        return;
    }
    OnRewardVideoEarnAction = std::move(onEarnReward);
    OnRewardVideoCloseAction = std::move(onClose);
    OnRewardVideoFailedToShowAction = std::move(onNoAds);
    ActionShowAdsName = actionShowAdsName;
    VeyAds::LastTimeShowRewardVideo = VeyClock::Now();
    LockAppOpen();
    // Cleared before Show, so the flag can only be true if this very show grants the reward.
    canRewardByVideo = false;
    engine::ObjectRef<VeyAdmob> self(this);
    // Unlike the other handlers, this one sets the flag directly and not through Queue. A close
    // handler that is queued after it therefore already finds the flag set when it decides between
    // earn and close.
    _rewardVideo->Show([self](const sdk::AdReward&) {
        auto* a = self.Get();
        if (!a) return;
        a->canRewardByVideo = true;
        VeyAdsEventListener::OnRewardVideoRewardAction.Invoke();
    });
}

void VeyAdmob::RequestRewardVideoOnUserAction() {
    // Keeps a ready ad, since the load below would destroy it.
    if (HaveReadyRewardVideo()) return;
    LogManager::Log("Request Reward On User Action");
    LoadRewardVideo();
}

// --- app-open ---

bool VeyAdmob::HaveReadyAppOpen() { return _appOpen && _appOpen->CanShowAd(); }

// Called from the start-up sequence in the same step as the rewarded video.
void VeyAdmob::InitAppOpen() { LoadAppOpen(); }

void VeyAdmob::LoadAppOpen() {
    // A call during a running request is ignored, not remembered; the caller has to ask again
    // later if that request fails.
    if (!Inited || !EnableAppOpen || isLoadingAppOpen) return;
    if (_appOpen) {
        _appOpen->Destroy();
        _appOpen.reset();
    }
    const std::string unit = AppOpenID.ID();
    isLoadingAppOpen = true;
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::AppOpenAd::Load(unit, sdk::AdRequest{},
                         [self](std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::AdError> error) {
                             if (!self) return;
                             self->Queue([ad, error](VeyAdmob& a) {
                                 // Cleared first, before listeners run, so the format can be
                                 // loaded again whatever the answer was.
                                 a.isLoadingAppOpen = false;
                                 if (!error && ad) {
                                     LogManager::Log("App open ad loaded with response : " +
                                                     (ad->GetResponseInfo() ? ad->GetResponseInfo()->ToString()
                                                                            : std::string("null")));
                                     a.LastTimeAppOpenLoaded = VeyClock::Now();
                                     // Stored before the loaded event, so a listener to that event
                                     // can show the ad immediately.
                                     a._appOpen = ad;
                                     a.RegisterAppOpenEvents();
                                     VeyAdsEventListener::OnAppOpenLoadedAction.Invoke();
                                     return;
                                 }
                                 sdk::AdError e = error.value_or(sdk::AdError{});
                                 LogManager::Log("app open ad failed to load an ad with error : " + e.ToString());
                                 if (a.IsTest) VeyAdsEventListener::OnAppOpenFailedToLoadAction.Invoke(ErrorOf(e));
                             });
                         });
}

// Paid events of this format use a fixed placement, so the one passed to ShowAppOpen does not
// reach the revenue record.
void VeyAdmob::RegisterAppOpenEvents() {
    if (!_appOpen) return;
    sdk::AppOpenAd& ad = *_appOpen;
    engine::ObjectRef<VeyAdmob> self(this);
    ad.OnAdPaid = [self](const sdk::AdValue& value) {
        if (!self) return;
        self->Queue([value](VeyAdmob& a) {
            // Whatever placement was passed, an app-open ad is a return to the game.
            VeyAdsAdValue v = MakeAdValue(value, a._appOpen != nullptr,
                                          a._appOpen ? a._appOpen->GetResponseInfo() : nullptr, false, "app_open",
                                          ActionShowAds::BackToGame, a.AppOpenID.ID());
            VeyAdsEventListener::OnAppOpenPaidAction.Invoke(v);
        });
    };
    ad.OnAdImpressionRecorded = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnAppOpenImpressionAction.Invoke(); });
    };
    ad.OnAdClicked = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnAppOpenClickAction.Invoke(); });
    };
    ad.OnAdFullScreenContentOpened = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            a.LockAppOpen();
            VeyAdsEventListener::OnAppOpenShowAction.Invoke();
        });
    };
    ad.OnAdFullScreenContentClosed = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            // Here the listeners are told before the caller's callback, the reverse of the
            // interstitial order.
            VeyAdsEventListener::OnAppOpenCloseAction.Invoke();
            CallThenClear(a.OnAppOpenCloseAction);
            a.After(1.0f, [](VeyAdmob& b) { b.LoadAppOpen(); });
        });
    };
    ad.OnAdFullScreenContentFailed = [self](const sdk::AdError& error) {
        if (!self) return;
        self->Queue([error](VeyAdmob& a) {
            // The caller's callback runs before the new load is requested, and the load follows
            // without the one-second wait used after a close.
            CallThenClear(a.OnAppOpenFailedToShowAction);
            if (a.IsTest) VeyAdsEventListener::OnAppOpenFailedToShowAction.Invoke(ErrorOf(error));
            a.LoadAppOpen();
        });
    };
}

// With no ad ready, onNoAds runs at once. Otherwise onClose and onNoAds are kept for the close and
// failure handlers, and just one of them is run for each outcome.
void VeyAdmob::ShowAppOpen(Callback onClose, Callback onNoAds, ActionShowAds actionShowAdsName) {
    if (!HaveReadyAppOpen()) {
        if (onNoAds) onNoAds();
        return;
    }
    OnAppOpenCloseAction = std::move(onClose);
    OnAppOpenFailedToShowAction = std::move(onNoAds);
    ActionShowAdsName = actionShowAdsName;
    VeyAds::LastTimeShowAppOpenAd = VeyClock::Now();
    // No lock is set before this call, unlike in the other full-screen shows; the opened handler
    // sets it once the ad is on screen.
    _appOpen->Show();
}

void VeyAdmob::RequestAppOpenOnUserAction() {
    // An ad that can still be shown is kept, and no request is sent.
    if (HaveReadyAppOpen()) return;
    LogManager::Log("Request App Open On User Action");
    LoadAppOpen();
}

// --- rewarded interstitial ---

bool VeyAdmob::HaveReadyRewardedInterstitial() {
    // Applies the one-hour limit without logging an expiry event.
    if (!_rewardedInterstitial) return false;
    if (_rewardedInterstitial->CanShowAd() &&
        VeyClock::SecondsSince(LastTimeRewardedInterstitialLoaded) > kExpirySeconds)
        return false;
    return _rewardedInterstitial->CanShowAd();
}

// Last step of the start-up sequence.
void VeyAdmob::InitRewardedInterstitial() { LoadRewardedInterstitial(); }

void VeyAdmob::LoadRewardedInterstitial() {
    // Shares the pattern of the other full-screen loads: no request before SDK start, while
    // disabled or during another request.
    if (!Inited || !EnableRewardedInterstitial || isLoadingRewardedInter) return;
    // Destroy releases the SDK side of the old ad and the reset drops this adapter's share of it.
    if (_rewardedInterstitial) {
        _rewardedInterstitial->Destroy();
        _rewardedInterstitial.reset();
    }
    const std::string unit = RewardedInterstitialID.ID();
    isLoadingRewardedInter = true;
    engine::ObjectRef<VeyAdmob> self(this);
    sdk::RewardedInterstitialAd::Load(
        unit, sdk::AdRequest{},
        [self](std::shared_ptr<sdk::RewardedInterstitialAd> ad, std::optional<sdk::AdError> error) {
            if (!self) return;
            self->Queue([ad, error](VeyAdmob& a) {
                // Both outcomes free the slot for another request.
                a.isLoadingRewardedInter = false;
                if (!error && ad) {
                    a.LastTimeRewardedInterstitialLoaded = VeyClock::Now();
                    VeyAdsEventListener::OnRewardedInterstitialLoadedAction.Invoke();
                    a._rewardedInterstitial = ad;
                    a.RegisterRewardedInterstitialEvents();
                    if (a.IsTest)
                        LogManager::Log("RewardedInterstitial ad loaded with response : " +
                                        (ad->GetResponseInfo() ? ad->GetResponseInfo()->ToString()
                                                               : std::string("null")));
                    return;
                }
                sdk::AdError e = error.value_or(sdk::AdError{});
                LogManager::Log("rewardedInterstitial ad failed to load an ad with error : " + e.ToString());
                if (a.IsTest) VeyAdsEventListener::OnRewardedInterstitialFailedToLoadAction.Invoke(ErrorOf(e));
            });
        });
}

// Handlers are tied to the ad object held now and are attached afresh after each successful load.
void VeyAdmob::RegisterRewardedInterstitialEvents() {
    if (!_rewardedInterstitial) return;
    sdk::RewardedInterstitialAd& ad = *_rewardedInterstitial;
    engine::ObjectRef<VeyAdmob> self(this);
    ad.OnAdPaid = [self](const sdk::AdValue& value) {
        if (!self) return;
        self->Queue([value](VeyAdmob& a) {
            // A later load may have removed the ad by now, so both the pointer and its response
            // info can be null here.
            VeyAdsAdValue v = MakeAdValue(value, a._rewardedInterstitial != nullptr,
                                          a._rewardedInterstitial ? a._rewardedInterstitial->GetResponseInfo()
                                                                  : nullptr,
                                          false, "rewarded_inter", a.ActionShowAdsName,
                                          a.RewardedInterstitialID.ID());
            VeyAdsEventListener::OnRewardedInterstitialPaidAction.Invoke(v);
        });
    };
    ad.OnAdImpressionRecorded = [self] {
        if (self)
            self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnRewardedInterstitialImpressionAction.Invoke(); });
    };
    ad.OnAdClicked = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnRewardedInterstitialClickAction.Invoke(); });
    };
    ad.OnAdFullScreenContentOpened = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            a.LockAppOpen();
            VeyAdsEventListener::OnRewardedInterstitialShowAction.Invoke();
        });
    };
    ad.OnAdFullScreenContentClosed = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            if (a.OnRewardedInterstitialCloseAction) {
                // One callback serves both outcomes: it gets true if the reward handler ran during
                // this show and false if the player closed early. The flag is passed by value, so
                // resetting it on the next line does not affect the call.
                CallThenClear(a.OnRewardedInterstitialCloseAction, a.canRewardByRewardedInterstitial);
                a.canRewardByRewardedInterstitial = false;
            }
            // The reload is only scheduled here; it runs a second later, after the listeners below
            // have been told.
            a.After(1.0f, [](VeyAdmob& b) { b.LoadRewardedInterstitial(); });
            VeyAdsEventListener::OnRewardedInterstitialCloseAction.Invoke();
        });
    };
    ad.OnAdFullScreenContentFailed = [self](const sdk::AdError& error) {
        if (!self) return;
        self->Queue([error](VeyAdmob& a) {
            // The new load is requested before the caller is told, so an ad is already on its way
            // if the callback asks for one.
            a.LoadRewardedInterstitial();
            CallThenClear(a.OnRewardedInterstitialFailedToShowAction);
            if (a.IsTest) VeyAdsEventListener::OnRewardedInterstitialFailedToShowAction.Invoke(ErrorOf(error));
        });
    };
}

// With no ad ready, the answer comes through onClose with false, and onFailedToShow is not called.
// That second callback is kept for a show that was started and then failed.
void VeyAdmob::ShowRewardedInterstitial(BoolCallback onClose, Callback onFailedToShow,
                                        ActionShowAds actionShowAdsName) {
    // Cleared even when no ad is ready, so no result of an earlier show is left over.
    canRewardByRewardedInterstitial = false;
    if (!HaveReadyRewardedInterstitial()) {
        if (onClose) onClose(false);
        return;
    }
    // Members are filled before Show, as the close and failure handlers take the callbacks from
    // them.
    OnRewardedInterstitialCloseAction = std::move(onClose);
    OnRewardedInterstitialFailedToShowAction = std::move(onFailedToShow);
    ActionShowAdsName = actionShowAdsName;
    VeyAds::LastTimeShowRewardedInterstitial = VeyClock::Now();
    LockAppOpen();
    engine::ObjectRef<VeyAdmob> self(this);
    // The flag is set directly, not queued, so that it is in place before a close handler queued
    // afterwards reads it.
    _rewardedInterstitial->Show([self](const sdk::AdReward&) {
        auto* a = self.Get();
        if (!a) return;
        a->canRewardByRewardedInterstitial = true;
        VeyAdsEventListener::OnRewardedInterstitialRewardAction.Invoke();
    });
}

void VeyAdmob::RequestRewardedInterstitialOnUserAction() {
    // A ready ad is left alone; the load guards handle a request that is already running.
    if (HaveReadyRewardedInterstitial()) return;
    LogManager::Log("Request Rewarded Ads On User Action");
    LoadRewardedInterstitial();
}

// --- standard banner ---

void VeyAdmob::AnnounceBannerHeight(float height) { onConfigBannerHeight.Invoke(height); }

// Says only that a view exists. Whether an ad has arrived in it is in isBannerLoaded.
bool VeyAdmob::HaveReadyBanner() { return _bannerView != nullptr; }

// The banner is created and requested but kept hidden, so it appears only after ShowBanner asks
// for it. That call may come before or after the ad arrives.
void VeyAdmob::InitBanner() {
    CreateBannerView();
    LoadBanner();
    HideBanner();
}

// Replaces any earlier view, since the unit id is fixed when a view is created. A changed id
// therefore takes effect only through a new view.
void VeyAdmob::CreateBannerView() {
    const std::string unit = BannerID.ID();
    if (_bannerView) {
        LogManager::Log("destroy bannerrrr");
        _bannerView->Destroy();
        _bannerView.reset();
    }
    // An anchored adaptive banner takes its height from the device and the full width, which is
    // why the height is announced and not assumed.
    _bannerView = std::make_unique<sdk::BannerView>(
        unit, sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(sdk::AdSize::FullWidth),
        sdk::AdPosition::Bottom);
    isConfigBannerHeight = true;
    // Subscribers get a first height from the new view before any ad has loaded; the load handler
    // announces it again with the loaded size.
    if (onConfigBannerHeight.Count() > 0) AnnounceBannerHeight(GetBannerHeight());
    // Handlers belong to the view, so a replaced view needs them attached again.
    RegisterBannerEvents();
}

void VeyAdmob::LoadBanner() {
    LogManager::Log("load banner view");
    // Does nothing once an ad has loaded, so repeated calls do not send new requests.
    if (!Inited || isBannerLoaded || !EnableBanner || isLoadingBanner) return;
    // After DestroyBanner there is no view, so one is made here when a load is still allowed.
    if (!_bannerView) CreateBannerView();
    isLoadingBanner = true;
    _bannerView->LoadAd(sdk::AdRequest{});
}

// Every banner kind reports its impressions, clicks and full-screen opens and
// closes as the same banner events.
void VeyAdmob::ForwardBannerEvents(sdk::BannerView& view) {
    engine::ObjectRef<VeyAdmob> self(this);
    view.OnAdImpressionRecorded = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnBannerImpressionAction.Invoke(); });
    };
    view.OnAdClicked = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnBannerClickAction.Invoke(); });
    };
    view.OnAdFullScreenContentOpened = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnBannerOpenAction.Invoke(); });
    };
    view.OnAdFullScreenContentClosed = [self] {
        if (self) self->Queue([](VeyAdmob&) { VeyAdsEventListener::OnBannerCloseAction.Invoke(); });
    };
}

// Adds the handlers that differ between banner kinds and leaves the common ones to
// ForwardBannerEvents.
void VeyAdmob::RegisterBannerEvents() {
    if (!_bannerView) return;
    sdk::BannerView& view = *_bannerView;
    engine::ObjectRef<VeyAdmob> self(this);
    view.OnBannerAdLoaded = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            // The block runs for the first load only. Later loads of the same banner skip the show
            // and height steps but still clear the loading flag and raise the loaded event.
            if (!a.isBannerLoaded) {
                a.isBannerLoaded = true;
                // Completes a show that came too early. If ShowBanner is called before the ad
                // arrives, it sets isShowedBanner and returns; this handler then sets
                // hasShowBanner and calls it again, and this time the view is shown.
                if (!a.hasShowBanner && a.isShowedBanner) {
                    a.hasShowBanner = true;
                    a.ShowBanner();
                }
                // The view may have been destroyed while this handler was queued, in which case
                // both sizes are logged as 0.
                const float width = a._bannerView ? a._bannerView->GetWidthInPixels() : 0.0f;
                const float height = a._bannerView ? a._bannerView->GetHeightInPixels() : 0.0f;
                LogManager::Log("Banner width: " + std::to_string(static_cast<int>(width)) +
                                " px, height: " + std::to_string(static_cast<int>(height)) + " px");
                a.AnnounceBannerHeight(height);
                isConfigBannerHeight = true;
            }
            a.isLoadingBanner = false;
            VeyAdsEventListener::OnBannerLoadedAction.Invoke();
        });
    };
    // isBannerLoaded stays false, so RequestBannerOnUserAction can try again.
    view.OnBannerAdLoadFailed = [self](const sdk::AdError& error) {
        if (!self) return;
        self->Queue([error](VeyAdmob& a) {
            a.isLoadingBanner = false;
            if (a.IsTest) VeyAdsEventListener::OnBannerFailedToLoadAction.Invoke(ErrorOf(error));
        });
    };
    // Banners have no placement of their own, so the record uses the fixed banner value.
    view.OnAdPaid = [self](const sdk::AdValue& value) {
        if (!self) return;
        self->Queue([value](VeyAdmob& a) {
            VeyAdsAdValue v =
                MakeAdValue(value, a._bannerView != nullptr, a._bannerView ? a._bannerView->GetResponseInfo() : nullptr,
                            true, "banner", ActionShowAds::Banner_Impression, a.BannerID.ID());
            VeyAdsEventListener::OnBannerPaidAction.Invoke(v);
        });
    };
    ForwardBannerEvents(view);
}

// Records the wish to show first, then shows only if an ad has loaded. hasShowBanner remembers
// that this gate was passed, so later calls go straight to the view.
void VeyAdmob::ShowBanner() {
    isShowedBanner = true;
    if (!hasShowBanner) {
        if (!isBannerLoaded) return;
        hasShowBanner = true;
    }
    if (_bannerView) {
        LogManager::Log("show banner");
        _bannerView->Show();
        IsBannerShowing = true;
        VeyAdsEventListener::OnBannerShowAction.Invoke();
    }
}

// Keeps the view and its ad, so ShowBanner can bring it back without a new load. Without a view,
// no hide event is raised.
void VeyAdmob::HideBanner() {
    if (!_bannerView) return;
    LogManager::Log("hide banner");
    _bannerView->Hide();
    IsBannerShowing = false;
    VeyAdsEventListener::OnBannerHideAction.Invoke();
}

void VeyAdmob::DestroyBanner() {
    if (!_bannerView) return;
    LogManager::Log("destroy banner");
    _bannerView->Destroy();
    _bannerView.reset();
}

// In pixels; 150 is the answer while there is no view to measure.
float VeyAdmob::GetBannerHeight() { return _bannerView ? _bannerView->GetHeightInPixels() : 150.0f; }

void VeyAdmob::RequestBannerOnUserAction() {
    // Tests for a loaded ad, not for a view, because a view whose load failed still has to be
    // retried.
    if (isBannerLoaded) return;
    LogManager::Log("Request banner On User Action");
    LoadBanner();
}

// --- collapsible banner ---

bool VeyAdmob::HaveReadyCollapsibleBanner() { return collapsibleBanner != nullptr; }

// There is no hide step here, because the load itself hides the view.
void VeyAdmob::InitCollapsibleBanner() {
    CreateCollapsibleBannerView();
    LoadCollapsibleBanner();
}

// Uses the same size and position as the standard banner; the collapsible behaviour comes from the
// request and not from the view.
void VeyAdmob::CreateCollapsibleBannerView() {
    const std::string unit = CollapsibleBannerID.ID();
    if (collapsibleBanner) {
        collapsibleBanner->Destroy();
        collapsibleBanner.reset();
    }
    collapsibleBanner = std::make_unique<sdk::BannerView>(
        unit, sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(sdk::AdSize::FullWidth),
        sdk::AdPosition::Bottom);
    RegisterCollapsibleBannerEvents();
}

void VeyAdmob::LoadCollapsibleBanner() {
    // A view must already exist. Unlike LoadBanner, this method does not create one, so
    // InitCollapsibleBanner has to come first.
    if (!Inited || isCollapsibleBannerLoaded || !EnableCollapsibleBanner || isLoadingCollapsibleBanner ||
        !collapsibleBanner)
        return;
    isLoadingCollapsibleBanner = true;
    sdk::AdRequest request;
    // AdMob reads this extra to serve a collapsible ad, with the expanded ad lined up with the
    // bottom edge. That fits the view's bottom position; if one changes, the other must too.
    request.extras["collapsible"] = "bottom";
    collapsibleBanner->LoadAd(request);
    // Hidden right after the request, so that the ad does not appear by itself when it arrives.
    collapsibleBanner->Hide();
}

void VeyAdmob::RegisterCollapsibleBannerEvents() {
    if (!collapsibleBanner) return;
    sdk::BannerView& view = *collapsibleBanner;
    engine::ObjectRef<VeyAdmob> self(this);
    view.OnBannerAdLoaded = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            // Only records the result; the banner stays hidden until ShowCollapsibleBanner is
            // called.
            a.isCollapsibleBannerLoaded = true;
            a.isLoadingCollapsibleBanner = false;
            VeyAdsEventListener::OnBannerLoadedAction.Invoke();
        });
    };
    view.OnBannerAdLoadFailed = [self](const sdk::AdError& error) {
        if (!self) return;
        self->Queue([error](VeyAdmob& a) {
            a.isLoadingCollapsibleBanner = false;
            // Failures share the standard banner's event, so listeners cannot tell the two kinds
            // apart by it.
            if (a.IsTest) VeyAdsEventListener::OnBannerFailedToLoadAction.Invoke(ErrorOf(error));
        });
    };
    view.OnAdPaid = [self](const sdk::AdValue& value) {
        if (!self) return;
        self->Queue([value](VeyAdmob& a) {
            // Reported under the same "banner" format as the standard banner; UnitID is what
            // separates them in the record.
            VeyAdsAdValue v = MakeAdValue(value, a.collapsibleBanner != nullptr,
                                          a.collapsibleBanner ? a.collapsibleBanner->GetResponseInfo() : nullptr,
                                          true, "banner", ActionShowAds::Banner_Impression,
                                          a.CollapsibleBannerID.ID());
            VeyAdsEventListener::OnBannerPaidAction.Invoke(v);
        });
    };
    ForwardBannerEvents(view);
}

// Needs a view but does not check for a loaded ad, so callers who care should look at
// isCollapsibleBannerLoaded first.
void VeyAdmob::ShowCollapsibleBanner() {
    if (!collapsibleBanner) return;
    collapsibleBanner->Show();
    IsCollapsibleBannerShowing = true;
    VeyAdsEventListener::OnCollapsibleBannerShowAction.Invoke();
}

// The view is kept, so it can be shown again later.
void VeyAdmob::HideCollapsibleBanner() {
    if (!collapsibleBanner) return;
    collapsibleBanner->Hide();
    IsCollapsibleBannerShowing = false;
    VeyAdsEventListener::OnCollapsibleBannerHideAction.Invoke();
}

void VeyAdmob::DestroyCollapsibleBanner() {
    if (!collapsibleBanner) return;
    collapsibleBanner->Destroy();
    collapsibleBanner.reset();
}

void VeyAdmob::RequestCollapsibleBannerOnUserAction() {
    // Once an ad has loaded there is nothing to request. Before InitCollapsibleBanner the load
    // below returns without effect, since it has no view.
    if (isCollapsibleBannerLoaded) return;
    LogManager::Log("Request Collapsible banner On User Action");
    LoadCollapsibleBanner();
}

// --- rectangle banner ---

bool VeyAdmob::HaveReadyRectangleBanner() { return _rectangleBannerView != nullptr; }

// Creating the view comes first, because the load returns early without one.
void VeyAdmob::InitRectangleBanner() {
    CreateRectangleBannerView();
    LoadRectangleBanner();
}

void VeyAdmob::CreateRectangleBannerView() {
    const std::string unit = rectangleBannerId.ID();
    if (_rectangleBannerView) {
        _rectangleBannerView->Destroy();
        _rectangleBannerView.reset();
    }
    // A medium rectangle has a fixed size, 300 by 250 in AdMob's units, so no height is announced
    // for it.
    _rectangleBannerView =
        std::make_unique<sdk::BannerView>(unit, sdk::AdSize::MediumRectangle(), sdk::AdPosition::Bottom);
    RegisterRectangleBannerEvents();
}

void VeyAdmob::LoadRectangleBanner() {
    // The switch is tested here too, so nothing loads after the fetched config has chosen the
    // collapsible banner.
    if (!Inited || isRectangleBannerLoaded || !EnableRectangleBanner || isLoadingRectangleBanner ||
        !_rectangleBannerView)
        return;
    isLoadingRectangleBanner = true;
    _rectangleBannerView->LoadAd(sdk::AdRequest{});
    // Keeps the arriving ad off the screen until ShowRectangleBanner is called.
    _rectangleBannerView->Hide();
}

// Follows the collapsible banner's handlers, except that a failed load has its own listener event.
void VeyAdmob::RegisterRectangleBannerEvents() {
    if (!_rectangleBannerView) return;
    sdk::BannerView& view = *_rectangleBannerView;
    engine::ObjectRef<VeyAdmob> self(this);
    view.OnBannerAdLoaded = [self] {
        if (!self) return;
        self->Queue([](VeyAdmob& a) {
            a.isRectangleBannerLoaded = true;
            // Cleared together with setting the loaded flag; from here on the loaded flag alone
            // blocks new requests.
            a.isLoadingRectangleBanner = false;
            VeyAdsEventListener::OnBannerLoadedAction.Invoke();
        });
    };
    view.OnBannerAdLoadFailed = [self](const sdk::AdError& error) {
        if (!self) return;
        self->Queue([error](VeyAdmob& a) {
            a.isLoadingRectangleBanner = false;
            if (a.IsTest) VeyAdsEventListener::OnRectangleBannerFailedToLoadAction.Invoke(ErrorOf(error));
        });
    };
    view.OnAdPaid = [self](const sdk::AdValue& value) {
        if (!self) return;
        self->Queue([value](VeyAdmob& a) {
            // Uses the rectangle unit's id, the field that tells this banner's revenue from that
            // of the other two.
            VeyAdsAdValue v = MakeAdValue(value, a._rectangleBannerView != nullptr,
                                          a._rectangleBannerView ? a._rectangleBannerView->GetResponseInfo() : nullptr,
                                          true, "banner", ActionShowAds::Banner_Impression, a.rectangleBannerId.ID());
            VeyAdsEventListener::OnBannerPaidAction.Invoke(v);
        });
    };
    // Impressions, clicks, opens and closes are reported without saying which banner kind they
    // came from.
    ForwardBannerEvents(view);
}

// The showing flag and the event change only when there is a view, so listeners are not told of a
// banner that does not exist.
void VeyAdmob::ShowRectangleBanner() {
    if (!_rectangleBannerView) return;
    _rectangleBannerView->Show();
    IsRectangleBannerShowing = true;
    VeyAdsEventListener::OnRectangleBannerShowAction.Invoke();
}

// Hiding does not discard the loaded ad.
void VeyAdmob::HideRectangleBanner() {
    if (!_rectangleBannerView) return;
    _rectangleBannerView->Hide();
    IsRectangleBannerShowing = false;
    VeyAdsEventListener::OnRectangleBannerHideAction.Invoke();
}

void VeyAdmob::DestroyRectangleBanner() {
    if (!_rectangleBannerView) return;
    _rectangleBannerView->Destroy();
    _rectangleBannerView.reset();
}

void VeyAdmob::RequestRectangleBannerOnUserAction() {
    // A failed load leaves this flag false, so the next user action can try again with the same
    // view.
    if (isRectangleBannerLoaded) return;
    LoadRectangleBanner();
}

}  // namespace plexo
