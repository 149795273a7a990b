/*
 * Stands in for an ad network so that policy tests need no SDK. A test sets the readiness flags,
 * the policy reads them through the HaveReady methods, and requests and shows leave text in a call
 * list that Called searches. Showing an ad finishes inside the call: the fake records it, stamps
 * the policy's last-show time for most formats, and runs the callback before returning. A delay
 * seen in a test therefore comes from the policy, not from here.
 */
#pragma once
// An adapter whose readiness a test sets; it records what the policy asked.
#include <string>
#include <vector>

#include "ads/BaseVeyAds.h"
#include "ads/VeyAds.h"

namespace plexo::testing {

class FakeAdapter : public BaseVeyAds {
public:
    // With these at false a new fake offers nothing. They are read afresh on every query, so a
    // test can flip one between two calls.
    bool readyInter = false, readyReward = false, readyRewardedInter = false, readyAppOpen = false,
         readyBanner = false, readyCollapsible = false, readyRectangle = false;
    // What the ad does once shown: for rewarded formats, whether it rewards.
    bool earn = true;
    // Kept in call order. A show of a full-screen format carries its action, as in
    // "ShowAppOpen:BackToGame", while a banner show is the bare name.
    std::vector<std::string> calls;
    int fetchedConfigs = 0;

    void Initialize(bool isTest, std::shared_ptr<Ads_Config> config) override {
        IsTest = isTest;
        // Keeps the shared pointer itself, so a test can check that adapter and policy hold the
        // same record and not merely equal ones.
        ads_Config = config;
        calls.push_back("Initialize");
    }
    void OnRemoteConfigFetched(std::shared_ptr<Ads_Config> config) override {
        ads_Config = config;
        // Counted apart from the call list, so clearing that list does not lose the number of
        // configs delivered.
        ++fetchedConfigs;
    }
    bool HaveReadyBanner() override { return readyBanner; }
    void InitBanner() override { calls.push_back("InitBanner"); }
    void LoadBanner() override {}
    void RegisterBannerEvents() override {}
    void ShowBanner() override { calls.push_back("ShowBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void DestroyBanner() override { calls.push_back("DestroyBanner"); }
    // Not zero, so it can be told from the 0 the policy reports when it has no adapter.
    float GetBannerHeight() override { return 168.0f; }
    void RequestBannerOnUserAction() override { calls.push_back("RequestBanner"); }
    bool HaveReadyCollapsibleBanner() override { return readyCollapsible; }
    void InitCollapsibleBanner() override {}
    void LoadCollapsibleBanner() override {}
    void RegisterCollapsibleBannerEvents() override {}
    void ShowCollapsibleBanner() override { calls.push_back("ShowCollapsible"); }
    void HideCollapsibleBanner() override { calls.push_back("HideCollapsible"); }
    void DestroyCollapsibleBanner() override { calls.push_back("DestroyCollapsible"); }
    void RequestCollapsibleBannerOnUserAction() override { calls.push_back("RequestCollapsible"); }
    bool HaveReadyRectangleBanner() override { return readyRectangle; }
    void InitRectangleBanner() override {}
    void LoadRectangleBanner() override {}
    void RegisterRectangleBannerEvents() override {}
    void ShowRectangleBanner() override { calls.push_back("ShowRectangle"); }
    void HideRectangleBanner() override { calls.push_back("HideRectangle"); }
    void DestroyRectangleBanner() override { calls.push_back("DestroyRectangle"); }
    void RequestRectangleBannerOnUserAction() override { calls.push_back("RequestRectangle"); }

    bool HaveReadyInterstitial() override { return readyInter; }
    void InitInterstitial() override { calls.push_back("InitInterstitial"); }
    void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
    void RegisterInterstitialEvents() override {}
    void ShowInterstitial(Callback onClose, ActionShowAds a) override {
        calls.push_back("ShowInterstitial:" + ToString(a));
        // Stamped before onClose runs, so a callback that asks for another ad already meets the
        // capping time.
        VeyAds::LastTimeShowInterstitial = VeyClock::Now();
        if (onClose) onClose();
    }
    void RequestInterstitialOnUserAction() override { calls.push_back("RequestInterstitial"); }

    bool HaveReadyRewardVideo() override { return readyReward; }
    void InitRewardVideo() override { calls.push_back("InitRewardVideo"); }
    void LoadRewardVideo() override {}
    void RegisterRewardVideoEvents() override {}
    // The third callback is unnamed and never run, so a no-ad result seen by a test must come from
    // the policy. One outcome is reported: with earn set, onClose stays silent even when onEarn is
    // null.
    void ShowRewardVideo(Callback onEarn, Callback onClose, Callback, ActionShowAds a) override {
        calls.push_back("ShowRewardVideo:" + ToString(a));
        VeyAds::LastTimeShowRewardVideo = VeyClock::Now();
        if (earn) {
            if (onEarn) onEarn();
        } else if (onClose) {
            onClose();
        }
    }
    void RequestRewardVideoOnUserAction() override { calls.push_back("RequestRewardVideo"); }

    bool HaveReadyAppOpen() override { return readyAppOpen; }
    void InitAppOpen() override { calls.push_back("InitAppOpen"); }
    void LoadAppOpen() override { calls.push_back("LoadAppOpen"); }
    void RegisterAppOpenEvents() override {}
    void ShowAppOpen(Callback onClose, Callback, ActionShowAds a) override {
        calls.push_back("ShowAppOpen:" + ToString(a));
        VeyAds::LastTimeShowAppOpenAd = VeyClock::Now();
        if (onClose) onClose();
    }
    void RequestAppOpenOnUserAction() override { calls.push_back("RequestAppOpen"); }

    bool HaveReadyRewardedInterstitial() override { return readyRewardedInter; }
    void InitRewardedInterstitial() override { calls.push_back("InitRewardedInterstitial"); }
    void LoadRewardedInterstitial() override {}
    void RegisterRewardedInterstitialEvents() override {}
    // The outcome travels as the argument of onClose. No last-show time is written here, so a test
    // that reads LastTimeShowRewardedInterstitial sees what the policy wrote.
    void ShowRewardedInterstitial(BoolCallback onClose, Callback, ActionShowAds a) override {
        calls.push_back("ShowRewardedInterstitial:" + ToString(a));
        if (onClose) onClose(earn);
    }
    void RequestRewardedInterstitialOnUserAction() override { calls.push_back("RequestRewardedInterstitial"); }

    // Compares whole strings: "ShowInterstitial" does not match a recorded
    // "ShowInterstitial:Reward", so callers must spell out the action.
    bool Called(const std::string& name) const {
        for (const auto& c : calls)
            if (c == name) return true;
        return false;
    }
};

}  // namespace plexo::testing
