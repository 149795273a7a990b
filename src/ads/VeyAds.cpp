/*
 * Puts one front on a set of ad adapters: callers ask for a format, and the code here applies the
 * level and capping rules, picks the first adapter in list order that has an ad ready, and passes
 * the show on. Awake collects the adapters and the saved counters, Init hands them the
 * configuration, and a finished remote fetch reorders the list and switches the chosen adapters
 * on. Interstitial and both rewarded shows run as coroutines that put up a loading cover, wait a
 * second, then call the adapter with callbacks wrapped to take the cover down. App-open ads are
 * also started by the return of focus. Outcomes of full-screen requests go into a short decision
 * log.
 */
#include "ads/VeyAds.h"

#include "platform/sdk/Sdk.h"
#include "services/LogManager.h"
#include "services/ServiceSettings.h"
#include "services/VeyGame.h"
#include "services/VeyRemoteConfig.h"
#include "ads/VeyAdsEventListener.h"
#include "ads/VeyLevelManager.h"
#include "platform/engine/ResetRegistry.h"

namespace plexo {

namespace {
// Static because Config() returns a reference: the fallback record has to outlive the call.
const Ads_Config& EmptyConfig() {
    static const Ads_Config empty{};
    return empty;
}
// Callbacks are optional throughout, so an empty one is skipped; calling an empty std::function
// would throw.
template <class F>
void Call(const F& f) {
    if (f) f();
}
// Registers the reset during static initialisation, so nothing has to call it by hand. The
// listener's statics are cleared in the same step.
const engine::ResetRegistry::Registration g_reset("ads", [] {
    VeyAds::ResetStatics();
    VeyAdsEventListener::ResetStatics();
});
}  // namespace

void VeyAds::ResetStatics() {
    AdsSaveData = VeyAdsSaveData{};
    // MinValue stands for "not shown yet" in each of the four capping clocks.
    LastTimeShowInterstitial = VeyClock::MinValue;
    LastTimeShowRewardVideo = VeyClock::MinValue;
    LastTimeShowRewardedInterstitial = VeyClock::MinValue;
    LastTimeShowAppOpenAd = VeyClock::MinValue;
    decisions.clear();
}

// With no record in force every rule reads zero: nothing is held back, and
// the adapters alone decide whether an ad can show.
const Ads_Config& VeyAds::Config() const { return ads_Config ? *ads_Config : EmptyConfig(); }

// Keeps the newest 64 outcomes: the 65th push makes the size 65 and the oldest entry is erased, so
// the order stays oldest first.
void VeyAds::Decide(const char* placement, ActionShowAds action, const char* outcome) {
    decisions.push_back({placement, ToString(action), outcome});
    if (decisions.size() > 64) decisions.erase(decisions.begin());
}

void VeyAds::SetLoading(bool on) {
    if (groupLoading) groupLoading->SetActive(on);
}

// The guard makes a repeat call harmless: without it the saved counters would be read over the
// live ones and the fetch handler subscribed again. Must run before Init, which walks the adapter
// list built here.
void VeyAds::Awake() {
    if (started_) return;
    started_ = true;
    storage::Settings& settings = ServiceSettings::Get();
    std::string text = settings.HasKey(VeyAdsSaveData::kSettingsKey)
                           ? settings.GetString(VeyAdsSaveData::kSettingsKey)
                           : std::string();
    VeyAdsSaveData loaded;
    // Unreadable counters start over rather than stop the ads.
    if (text.empty() || !VeyAdsSaveData::TryFromJsonText(text, loaded)) loaded = VeyAdsSaveData{};
    AdsSaveData = loaded;
    // Inactive children are included because adapters may sit on switched-off nodes until
    // OnRemoteConfigFetchComplete activates them.
    ListAdsControl = node() ? node()->GetBehavioursInChildren<BaseVeyAds>(/*includeInactive=*/true)
                            : std::vector<BaseVeyAds*>{};
    VeyRemoteConfig::OnFetchComplete.Subscribe(this, [this](bool success) { OnRemoteConfigFetchComplete(success); });
}

// Reads the record before the loop so that each adapter starts with it. Without a remote config
// service ads_Config keeps its earlier value, which may be null, and adapters receive that.
void VeyAds::Init(bool isTestMode) {
    IsTest = isTestMode;
    if (auto* remote = VeyGame::Get<VeyRemoteConfig>())
        ads_Config = remote->GetJsonValueAsType<Ads_Config>(RemoteConfigName::ads_config);
    for (BaseVeyAds* adapter : ListAdsControl)
        if (adapter) adapter->Initialize(IsTest, ads_Config);
    if (IsTest) sdk::Sdk::Analytics().SetUserProperty("TestUsers", "true");
}

// Runs on failure as well as success. A failed fetch still settles the network order and activates
// the adapters, but leaves ads_Config alone and sends the adapters no new record.
void VeyAds::OnRemoteConfigFetchComplete(bool success) {
    Networks.clear();
    auto* remote = VeyGame::Get<VeyRemoteConfig>();
    NetworkData = remote ? remote->GetJsonValueAsType<Ads_Network_Config>(RemoteConfigName::ads_network_config)
                         : Ads_Network_Config{};
    // An empty list falls back to admob alone. A list with entries is taken as given: names that
    // match no network are skipped, with no fallback if none match.
    if (NetworkData.ads_networks.empty()) {
        Networks.push_back(AdsNetwork::admob);
    } else {
        for (const std::string& name : NetworkData.ads_networks)
            if (auto network = AdsNetworkFromConfigText(name)) Networks.push_back(*network);
    }
    if (success && remote) ads_Config = remote->GetJsonValueAsType<Ads_Config>(RemoteConfigName::ads_config);

    // Rebuilds the list in the order of Networks, which is the priority the show methods follow.
    // With networks B, A and adapters A, B, C the result is B, A; C is dropped. Null entries drop
    // out too, so later loops need no null check.
    std::vector<BaseVeyAds*> kept;
    for (AdsNetwork network : Networks) {
        BaseVeyAds* match = nullptr;
        for (BaseVeyAds* adapter : ListAdsControl) {
            if (adapter && adapter->Network == network) {
                match = adapter;
                break;
            }
        }
        if (!match) continue;
        kept.push_back(match);
        // The new record goes in before the node is activated, so an adapter whose Awake runs on
        // activation already has it.
        if (success) match->OnRemoteConfigFetched(ads_Config);
        if (match->node()) match->node()->SetActive(true);
    }
    ListAdsControl = std::move(kept);
    // Set after a failed fetch too: it means the adapter list is settled, not that new values
    // arrived. The big-banner methods do nothing until then.
    fetchSuccess = true;
}

// Readiness only: the level and capping rules are not tested here, so true does not promise that
// ShowInterstitial will show.
bool VeyAds::HaveReadyInterstitial() {
    for (BaseVeyAds* a : ListAdsControl)
        if (a->HaveReadyInterstitial()) return true;
    return false;
}

// Unlike the other readiness checks this one includes capping, the same test ShowRewardVideo
// makes. With capping_time 30 and a video 20 seconds ago it returns false even if an ad is loaded.
bool VeyAds::HaveReadyRewardVideo() {
    if (VeyClock::SecondsSince(LastTimeShowRewardVideo) < Config().rewarded.capping_time) return false;
    for (BaseVeyAds* a : ListAdsControl)
        if (a->HaveReadyRewardVideo()) return true;
    return false;
}

bool VeyAds::HaveReadyRewardedInterstitial() {
    for (BaseVeyAds* a : ListAdsControl)
        if (a->HaveReadyRewardedInterstitial()) return true;
    return false;
}

bool VeyAds::HaveReadyAppOpen() {
    for (BaseVeyAds* a : ListAdsControl)
        if (a->HaveReadyAppOpen()) return true;
    return false;
}

// onClose runs on each path, so a caller can continue its flow from it: after the ad when one is
// started, at once otherwise. With level_start 5, level 4 is logged as "level"; at level 5 with
// capping_time 60 and 45 seconds elapsed it is "capped". When both rules fail, "level" is logged.
void VeyAds::ShowInterstitial(Callback onClose, ActionShowAds actionShowAdsName) {
    // The reference belongs to the current record. Do not hold it across a co_await, since a fetch
    // may replace ads_Config meanwhile.
    const Ads_Config& c = Config();
    bool levelOk = VeyLevelManager::CurrentLevel() >= c.interstitial.level_start;
    bool cappingOk = VeyClock::SecondsSince(LastTimeShowInterstitial) >= c.interstitial.capping_time;
    if (levelOk && cappingOk) {
        for (BaseVeyAds* a : ListAdsControl) {
            if (a->HaveReadyInterstitial()) {
                Decide("interstitial", actionShowAdsName, "shown");
                StartRoutine(ShowInterstitialCrt(a, std::move(onClose), actionShowAdsName));
                // The return is essential: onClose has been moved into the coroutine and must not
                // reach the call at the end.
                return;
            }
        }
        Decide("interstitial", actionShowAdsName, "no_ads");
        RequestInterstitialOnUserAction();
    } else {
        Decide("interstitial", actionShowAdsName, levelOk ? "capped" : "level");
    }
    Call(onClose);
}

// The adapter may go away during the wait; the caller's callback still runs.
engine::Routine VeyAds::ShowInterstitialCrt(engine::ObjectRef<BaseVeyAds> adapter, Callback onClose,
                                            ActionShowAds actionShowAdsName) {
    SetLoading(true);
    co_await engine::WaitReal(1.0f);
    // The adapter may call back long after this coroutine ends, so the lambda holds a checked
    // reference instead of this. If this object is gone the cover is skipped and the caller's
    // callback still runs.
    engine::ObjectRef<VeyAds> self(this);
    auto close = [self, onClose] {
        if (auto* ads = self.Get()) ads->SetLoading(false);
        Call(onClose);
    };
    if (auto* a = adapter.Get())
        a->ShowInterstitial(close, actionShowAdsName);
    else
        close();
}

// A capped or missing video ends in onNoAds, never onClose. Only the missing case asks the
// adapters for a new ad.
void VeyAds::ShowRewardVideo(Callback OnEarnReward, Callback onClose, Callback onNoAds,
                             ActionShowAds actionShowAdsName) {
    if (VeyClock::SecondsSince(LastTimeShowRewardVideo) < Config().rewarded.capping_time) {
        Decide("reward_video", actionShowAdsName, "capped");
        Call(onNoAds);
        return;
    }
    for (BaseVeyAds* a : ListAdsControl) {
        if (a->HaveReadyRewardVideo()) {
            Decide("reward_video", actionShowAdsName, "shown");
            StartRoutine(
                ShowRewardVideoCrt(a, std::move(OnEarnReward), std::move(onClose), std::move(onNoAds), actionShowAdsName));
            return;
        }
    }
    Decide("reward_video", actionShowAdsName, "no_ads");
    LogManager::Log("Không mạng nào có video");
    RequestRewardVideoOnUserAction();
    Call(onNoAds);
}

engine::Routine VeyAds::ShowRewardVideoCrt(engine::ObjectRef<BaseVeyAds> adapter, Callback OnEarnReward,
                                           Callback onClose, Callback onNoAds, ActionShowAds actionShowAdsName) {
    SetLoading(true);
    co_await engine::WaitReal(1.0f);
    engine::ObjectRef<VeyAds> self(this);
    // Wraps each callback so that whichever arrives first lowers the cover; lowering it again from
    // a later one does no harm. An adapter lost during the wait is reported as no ads.
    auto hideThen = [self](Callback next) {
        return [self, next] {
            if (auto* ads = self.Get()) ads->SetLoading(false);
            Call(next);
        };
    };
    if (auto* a = adapter.Get())
        a->ShowRewardVideo(hideThen(OnEarnReward), hideThen(onClose), hideThen(onNoAds), actionShowAdsName);
    else
        hideThen(onNoAds)();
}

// Without a show the answer is onClose(false), meaning no reward. onFailedToShow is kept for
// failures after the coroutine has started, such as an adapter that went away during the wait.
void VeyAds::ShowRewardedInterstitial(BoolCallback onClose, Callback onFailedToShow, ActionShowAds actionShowAdsName) {
    const Ads_Config& c = Config();
    bool levelOk = VeyLevelManager::CurrentLevel() >= c.rewarded_inter.level_start;
    bool cappingOk = VeyClock::SecondsSince(LastTimeShowRewardedInterstitial) >= c.rewarded_inter.capping_time;
    if (levelOk && cappingOk) {
        for (BaseVeyAds* a : ListAdsControl) {
            if (a->HaveReadyRewardedInterstitial()) {
                Decide("rewarded_interstitial", actionShowAdsName, "shown");
                StartRoutine(ShowRewardedInterstitialCrt(a, std::move(onClose), std::move(onFailedToShow), actionShowAdsName));
                return;
            }
        }
        Decide("rewarded_interstitial", actionShowAdsName, "no_ads");
        RequestRewardedInterstitialOnUserAction();
    } else {
        Decide("rewarded_interstitial", actionShowAdsName, levelOk ? "capped" : "level");
    }
    if (onClose) onClose(false);
}

engine::Routine VeyAds::ShowRewardedInterstitialCrt(engine::ObjectRef<BaseVeyAds> adapter, BoolCallback onClose,
                                                    Callback onFailedToShow, ActionShowAds actionShowAdsName) {
    SetLoading(true);
    co_await engine::WaitReal(1.0f);
    // Stamped before the adapter is called, so an attempt that then fails still starts the capping
    // period.
    LastTimeShowRewardedInterstitial = VeyClock::Now();
    engine::ObjectRef<VeyAds> self(this);
    if (auto* a = adapter.Get()) {
        a->ShowRewardedInterstitial(
            [self, onClose](bool earned) {
                if (auto* ads = self.Get()) ads->SetLoading(false);
                if (onClose) onClose(earned);
            },
            [self, onFailedToShow] {
                if (auto* ads = self.Get()) ads->SetLoading(false);
                Call(onFailedToShow);
            },
            actionShowAdsName);
    } else if (onFailedToShow) {
        onFailedToShow();
    }
    // This format covers the screen itself; the cover must not stay up behind it.
    SetLoading(false);
}

// Tests readiness only. The on switch, level, background time and capping are checked in
// OnApplicationFocus, so a direct caller bypasses them. There is no cover or delay here either;
// the focus path adds its own.
void VeyAds::ShowAppOpen(Callback onClose, Callback onNoAds, ActionShowAds actionShowAdsName) {
    for (BaseVeyAds* a : ListAdsControl) {
        if (a->HaveReadyAppOpen()) {
            Decide("app_open", actionShowAdsName, "shown");
            a->ShowAppOpen(std::move(onClose), std::move(onNoAds), actionShowAdsName);
            return;
        }
    }
    Decide("app_open", actionShowAdsName, "no_ads");
    for (BaseVeyAds* a : ListAdsControl) a->LoadAppOpen();
    Call(onNoAds);
}

void VeyAds::OnApplicationFocus(bool focus) {
    if (!focus) {
        TimeStartPause = VeyClock::Now();
        storage::Settings& settings = ServiceSettings::Get();
        // Saved and flushed on losing focus because the system may end a background app without
        // further notice.
        settings.SetString(VeyAdsSaveData::kSettingsKey, AdsSaveData.ToJsonText());
        settings.Flush();
        return;
    }
    // A one-shot lock: it swallows the next return of focus and clears itself, so the return after
    // that is judged normally.
    if (LockAppOpenAds) {
        LockAppOpenAds = false;
        return;
    }
    if (!HaveReadyAppOpen()) return;
    const Ads_Config& c = Config();
    // The "level" outcome also covers the format being switched off. The tests run in order and
    // the first failure is logged: with time_in_background 30, a 12-second absence gives
    // "background_time" whatever the capping says.
    if (VeyLevelManager::CurrentLevel() < c.open_ads.start_level || !c.open_ads.on) {
        Decide("app_open", ActionShowAds::BackToGame, "level");
        return;
    }
    if (VeyClock::SecondsSince(TimeStartPause) < c.open_ads.time_in_background) {
        Decide("app_open", ActionShowAds::BackToGame, "background_time");
        return;
    }
    if (VeyClock::SecondsSince(LastTimeShowAppOpenAd) < c.open_ads.capping_time) {
        Decide("app_open", ActionShowAds::BackToGame, "capped");
        return;
    }
    StartRoutine(ShowAppOpenAdsWhenFocus());
}

// The ad comes about 1.1 seconds after focus returns. Readiness is tested again inside
// ShowAppOpen, so an ad lost during the wait ends in the no-ads callback, which lowers the cover
// just as closing does.
engine::Routine VeyAds::ShowAppOpenAdsWhenFocus() {
    co_await engine::WaitReal(0.1f);
    SetLoading(true);
    co_await engine::WaitReal(1.0f);
    engine::ObjectRef<VeyAds> self(this);
    auto hide = [self] {
        if (auto* ads = self.Get()) ads->SetLoading(false);
    };
    ShowAppOpen(hide, hide, ActionShowAds::BackToGame);
}

// Only the first adapter may show a banner, while hiding goes to the whole list, so a banner is
// hidden even if its adapter is not in front.
void VeyAds::ShowBanner() {
    if (ListAdsControl.empty()) return;
    if (ListAdsControl.front()->HaveReadyBanner())
        ListAdsControl.front()->ShowBanner();
    else
        LogManager::Log("không có banner nào để show");
}

void VeyAds::HideBanner() {
    for (BaseVeyAds* a : ListAdsControl) a->HideBanner();
}

// With no adapter there is no banner, so it takes no room.
float VeyAds::GetBannerHeight() { return ListAdsControl.empty() ? 0.0f : ListAdsControl.front()->GetBannerHeight(); }

void VeyAds::DestroyBanner() {
    for (BaseVeyAds* a : ListAdsControl) {
        a->DestroyBanner();
        a->DestroyCollapsibleBanner();
        a->DestroyRectangleBanner();
    }
}

void VeyAds::ShowCollapsibleBanner() {
    if (ListAdsControl.empty()) return;
    if (ListAdsControl.front()->HaveReadyCollapsibleBanner())
        ListAdsControl.front()->ShowCollapsibleBanner();
    else
        LogManager::Log("không có Collapsible banner nào để show");
}

void VeyAds::ShowRectangleBanner() {
    if (ListAdsControl.empty()) return;
    if (ListAdsControl.front()->HaveReadyRectangleBanner())
        ListAdsControl.front()->ShowRectangleBanner();
    else
        LogManager::Log("không có Rectangle banner nào để show");
}

void VeyAds::HideCollapsibleBanner() {
    for (BaseVeyAds* a : ListAdsControl) a->HideCollapsibleBanner();
}

void VeyAds::HideRectangleBanner() {
    for (BaseVeyAds* a : ListAdsControl) a->HideRectangleBanner();
}

// The big banner is either the collapsible or the rectangle kind, chosen by enable_collapsible.
// Showing also needs the player to have reached level_show.
void VeyAds::ShowBigBanner() {
    if (!fetchSuccess) return;
    const Ads_Config& c = Config();
    if (VeyLevelManager::CurrentLevel() < c.banner.level_show) return;
    if (c.banner.enable_collapsible)
        ShowCollapsibleBanner();
    else
        ShowRectangleBanner();
}

// No level test, unlike ShowBigBanner: hiding works at any level.
void VeyAds::HideBigBanner() {
    if (!fetchSuccess) return;
    if (Config().banner.enable_collapsible)
        HideCollapsibleBanner();
    else
        HideRectangleBanner();
}

void VeyAds::RequestBigBannerOnUserAction() {
    if (!fetchSuccess) return;
    if (Config().banner.enable_collapsible)
        RequestCollapsibleBannerOnUserAction();
    else
        RequestRectanbleBannerOnUserAction();
}

// Asks for each format in turn. App-open is requested only when a record is in force and its
// switch is on; the big-banner request does nothing before the first fetch result.
void VeyAds::RequestAdsOnUserAction() {
    RequestBannerOnUserAction();
    RequestInterstitialOnUserAction();
    RequestBigBannerOnUserAction();
    RequestRewardVideoOnUserAction();
    RequestRewardedInterstitialOnUserAction();
    if (ads_Config && ads_Config->open_ads.on) RequestAppOpenOnUserAction();
}

void VeyAds::RequestBannerOnUserAction() {
    for (BaseVeyAds* a : ListAdsControl) a->RequestBannerOnUserAction();
}
void VeyAds::RequestInterstitialOnUserAction() {
    for (BaseVeyAds* a : ListAdsControl) a->RequestInterstitialOnUserAction();
}
void VeyAds::RequestRewardVideoOnUserAction() {
    for (BaseVeyAds* a : ListAdsControl) a->RequestRewardVideoOnUserAction();
}
void VeyAds::RequestRewardedInterstitialOnUserAction() {
    for (BaseVeyAds* a : ListAdsControl) a->RequestRewardedInterstitialOnUserAction();
}
void VeyAds::RequestAppOpenOnUserAction() {
    for (BaseVeyAds* a : ListAdsControl) a->RequestAppOpenOnUserAction();
}
void VeyAds::RequestCollapsibleBannerOnUserAction() {
    for (BaseVeyAds* a : ListAdsControl) a->RequestCollapsibleBannerOnUserAction();
}
void VeyAds::RequestRectanbleBannerOnUserAction() {
    for (BaseVeyAds* a : ListAdsControl) a->RequestRectangleBannerOnUserAction();
}

}  // namespace plexo
