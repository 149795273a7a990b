/*
 * Checks two parts of the AdMob adapter without loading an ad: the record built for a paid
 * impression, and the unit ids in force after configuration. MakeAdValue works from its arguments
 * alone, so its test needs no fixture. The id tests share one that fixes the platform to Android
 * and feeds the level from a member. Scene ids are set first, then config ids or test mode go over
 * them, and ID() picks the one to serve.
 */
#include "ads/VeyAdmob.h"

#include <gtest/gtest.h>

#include "ads/VeyLevelManager.h"
#include "platform/engine/ResetRegistry.h"
#include "services/RuntimePlatform.h"

namespace plexo {
namespace {

// The network a paid record names: the served adapter's class, or the
// fallbacks when the ad is gone or carries no response information.
TEST(VeyAdmobRecord, NetworkFallbacksAndExtras) {
    sdk::ResponseInfo withExtras;
    withExtras.mediationAdapterClassName = "VastAdapter";
    // There is no key for the test name, so mediationABTestName has to stay empty even when the
    // other two are filled.
    withExtras.responseExtras = std::map<std::string, std::string>{
        {"mediation_group_name", "G"}, {"mediation_ab_test_variant", "B"}};
    sdk::ResponseInfo bare;
    bare.mediationAdapterClassName = "TestAdapter";
    struct Case {
        bool held;
        const sdk::ResponseInfo* response;
        bool banner;
        const char* network;
    };
    // An ad that is no longer held wins over the response passed with it: the first row has full
    // extras and still gets the fallback. For a held ad without a response, the banner flag
    // decides which fallback text is used.
    const Case cases[] = {
        {false, &withExtras, false, "Unknow"}, {false, nullptr, true, "Unknow"},
        {true, nullptr, false, "Unknown"},     {true, nullptr, true, "Unknow"},
        {true, &bare, true, "TestAdapter"},    {true, &withExtras, false, "VastAdapter"},
    };
    sdk::AdValue paid{12345, "USD", sdk::AdValuePrecision::Estimated};
    for (const Case& c : cases) {
        VeyAdsAdValue v = VeyAdmob::MakeAdValue(paid, c.held, c.response, c.banner, "inter",
                                                ActionShowAds::Level_Interstitial, "unit");
        EXPECT_EQ(v.Network, c.network);
        // Rows are told apart by the address of the response, so the row with extras but no held
        // ad must give empty group and variant.
        const bool extras = c.held && c.response == &withExtras;
        EXPECT_EQ(v.mediationGroupName, extras ? "G" : "");
        EXPECT_EQ(v.mediationABTestVariant, extras ? "B" : "");
        EXPECT_EQ(v.mediationABTestName, "");
    }
    VeyAdsAdValue v = VeyAdmob::MakeAdValue(paid, true, &bare, false, "rewarded", ActionShowAds::Reward, "u/2");
    EXPECT_EQ(v.Valuemicros, 12345);
    EXPECT_EQ(v.Value, static_cast<double>(12345.0f / 1000000.0f));  // single precision, widened
    EXPECT_EQ(v.Precision, "Estimated");
    EXPECT_EQ(v.Mediation_Platform, AdsNetwork::admob);
    EXPECT_EQ(v.UnitID, "u/2");
}

class VeyAdmobIds : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::ResetAll();
        Platform::current = RuntimePlatform::Android;
        // The lambda captures the fixture, so TearDown has to clear the source before the fixture
        // is destroyed.
        VeyLevelManager::CurrentLevelSource = [this] { return level; };
        a.InterstitialID.Android = "scene/inter";
        a.BannerID.Android = "scene/banner";
        config = std::make_shared<Ads_Config>();
    }
    void TearDown() override {
        Platform::current = RuntimePlatform::Desktop;
        VeyLevelManager::CurrentLevelSource = nullptr;
        engine::ResetRegistry::ResetAll();
    }
    VeyAdmob a;
    int level = 1;
    std::shared_ptr<Ads_Config> config;
};

TEST_F(VeyAdmobIds, EmptyIdsKeepTheSceneIdAndTheSubIdStaysPastItsLevel) {
    config->interstitial.on = true;
    config->interstitial.level_change_ads_id = 10;
    config->interstitial.main_ads_id = "main";
    config->interstitial.sub_ads_id = "sub";
    a.ads_Config = config;
    level = 9;
    // Level 9 is below 10, so the sub id replaces the main id within this same call. The banner
    // has no id in the config and keeps the one from the scene.
    a.ConfigAdsId();
    EXPECT_EQ(a.BannerID.ID(), "scene/banner");
    EXPECT_EQ(a.InterstitialID.ID(), "sub");
    level = 12;
    // At level 12 the rule no longer applies, but it does not put the main id back; the next
    // ConfigAdsId does that.
    a.ApplyInterstitialUnitRule();
    EXPECT_EQ(a.InterstitialID.ID(), "sub");
    a.ConfigAdsId();
    EXPECT_EQ(a.InterstitialID.ID(), "main");
    // Off, or without a sub id, the rule changes nothing.
    level = 1;
    // Level 1 is below the threshold of 10 and the sub id is still set, so the off switch alone
    // keeps "main" in place.
    config->interstitial.on = false;
    a.ApplyInterstitialUnitRule();
    EXPECT_EQ(a.InterstitialID.ID(), "main");
}

TEST_F(VeyAdmobIds, TestModeServesTheSampleIdsEvenForProductionUnits) {
    a.Initialize(/*isTest=*/true, config);
    EXPECT_EQ(a.InterstitialID.ID(), "ca-app-pub-3940256099942544/1033173712");
    EXPECT_EQ(a.BannerID.ID(), "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(a.CollapsibleBannerID.ID(), "ca-app-pub-3940256099942544/2014213617");
    EXPECT_EQ(a.RewardedInterstitialID.ID(), "ca-app-pub-3940256099942544/5354046379");
    // The platform changes after Initialize and the iOS ids follow, so the choice is made when
    // ID() is called and not at start-up.
    Platform::current = RuntimePlatform::IPhonePlayer;
    EXPECT_EQ(a.AppOpenID.ID(), "ca-app-pub-3940256099942544/5662855259");
    EXPECT_EQ(a.RewardVideoID.ID(), "ca-app-pub-3940256099942544/1712485313");
}

TEST_F(VeyAdmobIds, WithoutAViewTheBannerHeightIs150) { EXPECT_EQ(a.GetBannerHeight(), 150.0f); }

}  // namespace
}  // namespace plexo
