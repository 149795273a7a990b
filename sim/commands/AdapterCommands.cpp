// plexo-sim commands and state fields of the game's ad adapter (VeyAdmob) and
// the placement policy above it: ask the policy for a placement as a caller
// of the game would (and see which callback answered), query readiness, ask
// for reloads, move an ad's load time, and pick the phone platform.
#include <string>
#include <vector>

#include "ads/VeyAdmob.h"
#include "ads/VeyAds.h"
#include "analytics/VeyDefaultEvent.h"
#include "platform/engine/Node.h"
#include "services/ServiceSettings.h"
#include "platform/engine/ResetRegistry.h"
#include "services/RuntimePlatform.h"
#include "services/VeyClock.h"
#include "services/VeyGame.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace {

using namespace plexo;
using namespace plexo::sim;
using Json = nlohmann::json;

// What the policy answered to the script's requests, oldest first.
std::vector<std::string>& Calls() {
    // Built on first use, so the reset hook and the handlers can reach it whatever order the
    // static objects come up in. Nothing in this file caps its length: it grows until the reset
    // hook below empties it.
    static std::vector<std::string> calls;
    return calls;
}
// Clears the list in place, so adsCalls reads as an empty array after a reset. The ad callbacks
// capture nothing and go through Record, so one that fires after a reset adds its line to the
// emptied list.
const engine::ResetRegistry::Registration g_reset("sim ad calls", [] { Calls().clear(); });

// Looked up anew for each command and not kept, so no handler holds a policy from before a
// restart. Null while there is no VeyGame instance; callers check for that and fail the line.
VeyAds* Policy() { return VeyGame::instance ? VeyGame::Get<VeyAds>() : nullptr; }

// Finds the adapter by searching the children of the policy's node. Null when the policy is not
// up, has no node, or has no adapter beneath it.
VeyAdmob* Admob() {
    VeyAds* ads = Policy();
    if (!ads || !ads->node()) return nullptr;
    // Inactive behaviours are included so that a switched-off adapter can still be inspected and
    // changed. If several are found, the first one is used.
    auto found = ads->node()->GetBehavioursInChildren<VeyAdmob>(/*includeInactive=*/true);
    return found.empty() ? nullptr : found.front();
}

// Compares the word with ToString of each listed value, so the match is exact and case-sensitive.
// An enum value missing from this list is refused by ads-show, so a new one has to be added here
// as well.
std::optional<ActionShowAds> ActionFrom(const std::string& name) {
    for (ActionShowAds a : {ActionShowAds::Banner_Impression, ActionShowAds::BackToGame,
                            ActionShowAds::InterstitialFocus, ActionShowAds::Level_Interstitial, ActionShowAds::Reward,
                            ActionShowAds::Test})
        if (ToString(a) == name) return a;
    return std::nullopt;
}

void Record(std::string line) { Calls().push_back(std::move(line)); }

// Ok from this command only means that the policy was asked. What came of it arrives through the
// callbacks, each of which adds a line to Calls, possibly in a later frame. The handler runs no
// frames itself, so a script has to run some before it expects an answer that takes time.
const SimRegistration adsShowCmd(
    "ads-show",
    [](const SimArgs& a) {
        const char* usage = "usage: ads-show interstitial|reward_video|rewarded_interstitial|app_open [ACTION]";
        // The count includes the command name: 2 tokens means no ACTION was given, 3 means there
        // is one.
        if (a.size() < 2 || a.size() > 3) return SimResult::Fail(usage);
        VeyAds* ads = Policy();
        if (!ads) return SimResult::Fail("ads-show: the ad policy is not up yet");
        const std::string f = a[1];
        // Stays empty when ACTION is left out, so that each format below can fall back to its own
        // default: Level_Interstitial for an interstitial, Reward for the two rewarded formats,
        // BackToGame for app_open.
        std::optional<ActionShowAds> action;
        if (a.size() == 3) {
            action = ActionFrom(a[2]);
            // Refused before the policy is called, so a mistyped action starts no placement and
            // leaves adsCalls as it was.
            if (!action) return SimResult::Fail("ads-show: '" + a[2] + "' is not an ActionShowAds name");
        }
        if (f == "interstitial") {
            ads->ShowInterstitial([] { Record("interstitial: closed"); },
                                  action.value_or(ActionShowAds::Level_Interstitial));
        } else if (f == "reward_video") {
            // Each of the three outcomes has its own callback and its own text, so adsCalls shows
            // both which ones fired and in what order, for example earned before closed.
            ads->ShowRewardVideo([] { Record("reward_video: earned"); }, [] { Record("reward_video: closed"); },
                                 [] { Record("reward_video: no_ads"); }, action.value_or(ActionShowAds::Reward));
        } else if (f == "rewarded_interstitial") {
            // Here a single close callback carries the outcome: the line ends in "closed true"
            // when the reward was earned and in "closed false" when it was not.
            ads->ShowRewardedInterstitial(
                [](bool earned) { Record(std::string("rewarded_interstitial: closed ") + (earned ? "true" : "false")); },
                [] { Record("rewarded_interstitial: failed"); }, action.value_or(ActionShowAds::Reward));
        } else if (f == "app_open") {
            ads->ShowAppOpen([] { Record("app_open: closed"); }, [] { Record("app_open: no_ads"); },
                             action.value_or(ActionShowAds::BackToGame));
        } else {
            return SimResult::Fail(usage);
        }
        return SimResult::Ok("asked the policy for " + f);
    },
    "ads-show FORMAT [ACTION]  ask the ad policy for a placement as the game would (answers in adsCalls)");

// Only queries the policy; it asks for no load and no show. "Not ready" is still an Ok result, so
// the script carries on, and a script that depends on the answer has to expect it in adsCalls.
const SimRegistration adsReadyCmd(
    "ads-ready",
    [](const SimArgs& a) {
        VeyAds* ads = Policy();
        if (a.size() != 2) return SimResult::Fail("usage: ads-ready interstitial|reward_video|rewarded_interstitial|app_open");
        if (!ads) return SimResult::Fail("ads-ready: the ad policy is not up yet");
        bool ready = false;
        if (a[1] == "interstitial")
            ready = ads->HaveReadyInterstitial();
        else if (a[1] == "reward_video")
            ready = ads->HaveReadyRewardVideo();
        else if (a[1] == "rewarded_interstitial")
            ready = ads->HaveReadyRewardedInterstitial();
        else if (a[1] == "app_open")
            ready = ads->HaveReadyAppOpen();
        else
            return SimResult::Fail("usage: ads-ready interstitial|reward_video|rewarded_interstitial|app_open");
        // Logged in the same list as the placement callbacks, so the answer keeps its place among
        // them. With no interstitial ready, `ads-ready interstitial` adds "ready interstitial:
        // false".
        Record("ready " + a[1] + ": " + (ready ? "true" : "false"));
        return SimResult::Ok(a[1] + (ready ? " ready" : " not ready"));
    },
    "ads-ready FORMAT  the policy's readiness query, as a popup asks it (answer in adsCalls)");

// Each word maps to one call on the policy, and no frame is run. The reply confirms the request,
// not a load; whether one started or finished shows in the loading and held values of the admob
// field.
const SimRegistration adsRequestCmd(
    "ads-request",
    [](const SimArgs& a) {
        VeyAds* ads = Policy();
        if (a.size() != 2) return SimResult::Fail("usage: ads-request all|banner|interstitial|reward_video|rewarded_interstitial|app_open|big_banner");
        if (!ads) return SimResult::Fail("ads-request: the ad policy is not up yet");
        const std::string& f = a[1];
        // Which formats "all" covers is decided inside the policy, not by this list.
        if (f == "all") ads->RequestAdsOnUserAction();
        else if (f == "banner") ads->RequestBannerOnUserAction();
        else if (f == "interstitial") ads->RequestInterstitialOnUserAction();
        else if (f == "reward_video") ads->RequestRewardVideoOnUserAction();
        else if (f == "rewarded_interstitial") ads->RequestRewardedInterstitialOnUserAction();
        else if (f == "app_open") ads->RequestAppOpenOnUserAction();
        else if (f == "big_banner") ads->RequestBigBannerOnUserAction();
        else return SimResult::Fail("ads-request: unknown format '" + f + "'");
        return SimResult::Ok("requested " + f);
    },
    "ads-request FORMAT|all  the policy's request-on-user-action");

// Drives banners through the policy, unlike adsdk-banner, which works on the test client's own
// views. The effect can be read from the banner and rectangle parts of the admob field.
const SimRegistration adsBannerCmd(
    "ads-banner",
    [](const SimArgs& a) {
        VeyAds* ads = Policy();
        if (a.size() != 2) return SimResult::Fail("usage: ads-banner show|hide|destroy|big-show|big-hide");
        if (!ads) return SimResult::Fail("ads-banner: the ad policy is not up yet");
        const std::string& w = a[1];
        if (w == "show") ads->ShowBanner();
        else if (w == "hide") ads->HideBanner();
        else if (w == "destroy") ads->DestroyBanner();
        else if (w == "big-show") ads->ShowBigBanner();
        else if (w == "big-hide") ads->HideBigBanner();
        else return SimResult::Fail("usage: ads-banner show|hide|destroy|big-show|big-hide");
        return SimResult::Ok("banner " + w);
    },
    "ads-banner show|hide|destroy|big-show|big-hide  the policy's banner operations");

// Tests the age of a held ad without moving the clock: only the adapter's load timestamp is
// rewritten, so everything else that depends on time stays as it is.
const SimRegistration adsLoadedAgoCmd(
    "ads-loaded-ago",
    [](const SimArgs& a) {
        // The number is read only when there are exactly three tokens, so a wrong count and a word
        // that is not a number both end in the usage message.
        auto seconds = a.size() == 3 ? a.Number(2) : std::nullopt;
        const char* usage = "usage: ads-loaded-ago interstitial|reward_video|rewarded_interstitial|app_open SECONDS";
        if (!seconds) return SimResult::Fail(usage);
        VeyAdmob* admob = Admob();
        if (!admob) return SimResult::Fail("ads-loaded-ago: no ad adapter");
        // Works in ticks: 90 seconds subtracts 90 x kTicksPerSecond from now, and the cast drops
        // any fraction of a tick. A negative SECONDS gives a time in the future. A bare tick count
        // carries no kind, so one is named here.
        engine::DateTime at(VeyClock::Now().Ticks() - static_cast<std::int64_t>(*seconds * engine::DateTime::kTicksPerSecond),
                            engine::DateTimeKind::Local);
        if (a[1] == "interstitial") admob->LastTimeInterstitialLoaded = at;
        else if (a[1] == "reward_video") admob->LastTimeRewardVideoLoaded = at;
        else if (a[1] == "rewarded_interstitial") admob->LastTimeRewardedInterstitialLoaded = at;
        else if (a[1] == "app_open") admob->LastTimeAppOpenLoaded = at;
        else return SimResult::Fail(usage);
        return SimResult::Ok(a[1] + " counts as loaded " + a[2] + " s ago");
    },
    "ads-loaded-ago FORMAT SECONDS  the adapter's held ad of FORMAT counts as loaded that long ago");

// Sets a static value and nothing more. Code that has already read the platform keeps what it
// chose then, which is why the reply suggests a restart.
const SimRegistration platformCmd(
    "platform",
    [](const SimArgs& a) {
        if (a.size() != 2) return SimResult::Fail("usage: platform android|ios|desktop");
        if (a[1] == "android") Platform::current = RuntimePlatform::Android;
        else if (a[1] == "ios") Platform::current = RuntimePlatform::IPhonePlayer;
        else if (a[1] == "desktop") Platform::current = RuntimePlatform::Desktop;
        else return SimResult::Fail("usage: platform android|ios|desktop");
        return SimResult::Ok("platform " + a[1] + " (takes effect where the game reads it; restart for a fresh start)");
    },
    "platform android|ios|desktop  the platform the service layer believes it runs on (ad-unit ids, tokens)");

// Shows the id in use beside both platform ids, so a script can check which of the two `platform`
// led to.
Json Unit(const AdsUnit& u) { return Json{{"id", u.ID()}, {"isTest", u.IsTest}, {"android", u.Android}, {"ios", u.IOS}}; }

// A template because the adapter holds a different ad class for each format. All it needs from Ad
// is CanShowAd, so the four formats come out with the same keys.
template <class Ad>
Json FullScreen(const std::shared_ptr<Ad>& ad, bool enabled, bool loading, const engine::DateTime& loadedAt,
                const AdsUnit& unit) {
    // The pointer is tested before CanShowAd is called, so a format with no ad reports held false
    // and canShow false.
    Json j = {{"enabled", enabled}, {"loading", loading}, {"held", ad != nullptr},
              {"canShow", ad && ad->CanShowAd()}, {"unit", Unit(unit)}};
    // The timestamp counts only together with a held ad; without one the value is null, even after
    // ads-loaded-ago has set the time. With one, the value is about 90 right after `ads-loaded-ago
    // interstitial 90`.
    j["loadedSecondsAgo"] = ad ? Json(VeyClock::SecondsSince(loadedAt)) : Json();
    return j;
}

// The whole field is null while there is no adapter. It reads the adapter's members directly, so
// renaming one there means changing it here while leaving the published key alone.
const SimFieldRegistration admobField("admob", []() -> Json {
    VeyAdmob* a = Admob();
    if (!a) return nullptr;
    // A banner view is shown by its id, or null when the adapter holds none, which tells a missing
    // view from one that is merely hidden.
    auto view = [](const std::unique_ptr<sdk::BannerView>& v) { return v ? Json(v->Id()) : Json(); };
    return Json{
        {"inited", a->Inited},
        {"canRequestAds", a->canRequestAds},
        {"isTest", a->IsTest},
        {"network", ToString(a->Network)},
        {"actionShowAdsName", ToString(a->ActionShowAdsName)},
        {"interstitial", FullScreen(a->_interstitial, a->EnableInterstitial, a->isLoadingInterstitial,
                                    a->LastTimeInterstitialLoaded, a->InterstitialID)},
        {"rewardVideo", FullScreen(a->_rewardVideo, a->EnableRewardVideo, a->isLoadingRewardVideo,
                                   a->LastTimeRewardVideoLoaded, a->RewardVideoID)},
        {"appOpen", FullScreen(a->_appOpen, a->EnableAppOpen, a->isLoadingAppOpen, a->LastTimeAppOpenLoaded,
                               a->AppOpenID)},
        {"rewardedInterstitial",
         FullScreen(a->_rewardedInterstitial, a->EnableRewardedInterstitial, a->isLoadingRewardedInter,
                    a->LastTimeRewardedInterstitialLoaded, a->RewardedInterstitialID)},
        {"banner", {{"enabled", a->EnableBanner}, {"view", view(a->_bannerView)}, {"loaded", a->isBannerLoaded},
                    {"loading", a->isLoadingBanner}, {"showing", a->IsBannerShowing},
                    {"showAsked", a->isShowedBanner}, {"firstShown", a->hasShowBanner},
                    {"height", a->GetBannerHeight()}, {"unit", Unit(a->BannerID)}}},
        {"collapsible", {{"enabled", a->EnableCollapsibleBanner}, {"view", view(a->collapsibleBanner)},
                         {"loaded", a->isCollapsibleBannerLoaded}, {"loading", a->isLoadingCollapsibleBanner},
                         {"showing", a->IsCollapsibleBannerShowing}, {"unit", Unit(a->CollapsibleBannerID)}}},
        {"rectangle", {{"enabled", a->EnableRectangleBanner}, {"view", view(a->_rectangleBannerView)},
                       {"loaded", a->isRectangleBannerLoaded}, {"loading", a->isLoadingRectangleBanner},
                       {"showing", a->IsRectangleBannerShowing}, {"unit", Unit(a->rectangleBannerId)}}},
        {"isConfigBannerHeight", VeyAdmob::isConfigBannerHeight},
    };
});

// The open counter as the built-in reporting counted it this run, and as stored.
const SimFieldRegistration openGameCountField("openGameCount", []() -> Json {
    // The run count is null when no active VeyDefaultEvent is found. The stored count comes from
    // the settings, 0 when the key is absent, so it can be read even then.
    auto* e = engine::FindFirstActive<VeyDefaultEvent>();
    return Json{{"run", e ? Json(e->OpenGameCount) : Json()},
                {"stored", ServiceSettings::Get().GetInt(VeyDefaultEvent::kOpenGameCountKey, 0)}};
});

// Copies the list each time state is taken, so an earlier snapshot does not change when later
// callbacks add lines.
const SimFieldRegistration adsCallsField("adsCalls", [] { return Json(Calls()); });

}  // namespace
