/*
 * Checks how one paid ad impression fans out. The test raises a paid event on the listener; the
 * reporter answers with a detailed event, a summary, an attribution record and sometimes a
 * milestone, and the saved ad counters go up. Those counters are static and decide the milestones,
 * so tests set them directly before raising an event. The remaining tests cover the stored open
 * count and the minutes read from timer names.
 */
#include "analytics/VeyDefaultEvent.h"

#include "ads/VeyAds.h"
#include "ads/VeyAdsEventListener.h"
#include "ads/VeyLevelManager.h"
#include "analytics/AnalyticsFixture.h"

namespace plexo {
namespace {

using Json = nlohmann::json;

class VeyDefaultEventTest : public testing::AnalyticsFixture {
protected:
    void SetUp() override {
        // The base part comes first: it resets static state and sets the settings store that the
        // open count is kept in.
        AnalyticsFixture::SetUp();
        // This 7 turns up as the level in the summary event.
        VeyLevelManager::CurrentLevelSource = [] { return 7; };
        engine::AwakeBatch batch;
        // The reporter is not in the host's unit list, so it works from its own creation and not
        // from StartUnits.
        reporter = engine::Node::Create("VeyDefaultEvent")->AddBehaviour<VeyDefaultEvent>();
    }
    void TearDown() override {
        // Cleared so that the next test does not inherit the fixed level.
        VeyLevelManager::CurrentLevelSource = nullptr;
        AnalyticsFixture::TearDown();
    }
    // The currency is EUR, which makes it visible where a sender passes it on and where it writes
    // USD instead. The format is also free text, so callers can check how its case is treated.
    static VeyAdsAdValue Value(AdsNetwork platform, const char* format, double value = 0.25) {
        VeyAdsAdValue v;
        v.Mediation_Platform = platform;
        v.Network = "SomeAdapter";
        v.Precision = "Precise";
        v.Value = value;
        v.CurrencyCode = "EUR";
        v.Ad_Format = format;
        v.UnitID = "unit/1";
        v.actionShowAds = ActionShowAds::Reward;
        v.mediationGroupName = "g";
        v.mediationABTestName = "ab";
        v.mediationABTestVariant = "B";
        return v;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : AnalyticsEvents()) out.push_back(e.name);
        return out;
    }
    VeyDefaultEvent* reporter = nullptr;
};

TEST_F(VeyDefaultEventTest, OpenCountIsOneOnAFreshInstallAndGrowsEachRun) {
    EXPECT_EQ(reporter->OpenGameCount, 1);
    EXPECT_EQ(settings.GetInt(VeyDefaultEvent::kOpenGameCountKey), 1);
    {
        // Creating a second reporter on the same settings stands in for another run of the game:
        // the stored count goes from 1 to 2.
        engine::AwakeBatch batch;
        engine::Node::Create("NextRun")->AddBehaviour<VeyDefaultEvent>();
    }
    EXPECT_EQ(settings.GetInt(VeyDefaultEvent::kOpenGameCountKey), 2);
}

TEST_F(VeyDefaultEventTest, AdmobImpressionSendsDetailedSummaryAndAttributionButNoAdImpression) {
    StartUnits(true);
    VeyAdsEventListener::OnBannerPaidAction.Invoke(Value(AdsNetwork::admob, "Banner"));
    // The order is fixed: detailed event first, then summary. Counting one banner reaches no
    // milestone, so nothing follows.
    ASSERT_EQ(Names(), (std::vector<std::string>{"paid_ad_impression_banner", "ad_revenue_sdk"}));
    Json detail = Json::parse(AnalyticsEvents()[0].payload);
    EXPECT_EQ(detail["ad_format"], "Banner");
    EXPECT_EQ(detail["ad_platform"], "admob");
    EXPECT_EQ(detail["currency"], "EUR");
    EXPECT_EQ(detail["action_show_ads"], "Reward");
    EXPECT_EQ(detail["value"], 0.25);
    Json summary = Json::parse(AnalyticsEvents()[1].payload);
    EXPECT_EQ(summary["ad_format"], "banner");  // lower case here only
    EXPECT_EQ(summary["level"], 7);
    auto revenue = AttributionOf("ad_revenue");
    ASSERT_EQ(revenue.size(), 1u);
    Json r = Json::parse(revenue[0].payload);
    EXPECT_EQ(r["source"], "admob_sdk");
    EXPECT_EQ(r["currency"], "USD");  // whatever the impression's currency
    EXPECT_EQ(r["placement"], "Reward");
    EXPECT_EQ(VeyAds::AdsSaveData.BannerCount, 1u);
    EXPECT_DOUBLE_EQ(VeyAds::AdsSaveData.BannerRevenue, 0.25);
}

TEST_F(VeyDefaultEventTest, MaxAndIronsourceImpressionsNameTheirSources) {
    StartUnits(true);
    VeyAdsEventListener::OnAppOpenPaidAction.Invoke(Value(AdsNetwork::max, "app_open"));
    VeyAdsEventListener::OnAppOpenPaidAction.Invoke(Value(AdsNetwork::ironsource, "app_open"));
    // Only the max impression adds ad_impression; the ironsource one ends after its summary. Two
    // app opens reach no milestone either.
    EXPECT_EQ(Names(), (std::vector<std::string>{"paid_ad_impression_app_open", "ad_revenue_sdk", "ad_impression",
                                                 "paid_ad_impression_app_open", "ad_revenue_sdk"}));
    auto revenue = AttributionOf("ad_revenue");
    ASSERT_EQ(revenue.size(), 2u);
    EXPECT_EQ(Json::parse(revenue[0].payload)["source"], "applovin_max_sdk");
    EXPECT_EQ(Json::parse(revenue[1].payload)["source"], "ironsource_sdk");
    EXPECT_EQ(VeyAds::AdsSaveData.AppOpenCount, 2u);
}

// Milestones: the counters before the impression, the impression's format,
// and the milestone it sends (none when the text names no event).
TEST_F(VeyDefaultEventTest, MilestonesAtFixedCounts) {
    struct Case {
        VeyAdsSaveData before;
        const char* format;  // which paid event
        const char* milestone;
    };
    // The arguments are interstitial, banner, rewarded video and rewarded interstitial counts, in
    // that order.
    auto counts = [](std::uint32_t inter, std::uint32_t banner, std::uint32_t video, std::uint32_t rinter) {
        VeyAdsSaveData d;
        d.InterstitialCount = inter;
        d.BannerCount = banner;
        d.RewardedVideoCount = video;
        d.RewardedInterstitialCount = rinter;
        return d;
    };
    // The impression is counted first and the new total is compared. Interstitials and rewarded
    // interstitials share one total: counts 1 and 3 plus one inter make 5 and send Interstitial_5,
    // while 2 and 3 plus one make 6 and send nothing. A milestone needs the exact count, so a
    // fifth banner sends Banner_5 and a sixth does not.
    const Case cases[] = {
        {counts(0, 4, 0, 0), "banner", "Banner_5"},
        {counts(0, 5, 0, 0), "banner", ""},
        {counts(2, 0, 0, 0), "rewarded_inter", "Interstitial_3"},
        {counts(1, 0, 0, 3), "inter", "Interstitial_5"},
        {counts(2, 0, 0, 3), "inter", ""},
        {counts(9, 0, 0, 0), "inter", ""},  // Inter_10 is never produced
        {counts(0, 0, 2, 0), "rewarded", "Rewarded_3"},
        {counts(0, 0, 3, 0), "rewarded", ""},
        {counts(0, 0, 0, 0), "app_open", ""},
    };
    StartUnits(true);
    for (const Case& c : cases) {
        // Stored events are cleared for each case, so Names returns only what this impression
        // sent. The units started before the loop stay in use.
        sdk::Sdk::Reset();
        VeyAds::AdsSaveData = c.before;
        const std::string f = c.format;
        VeyAdsAdValue v = Value(AdsNetwork::admob, c.format);
        if (f == "banner") VeyAdsEventListener::OnBannerPaidAction.Invoke(v);
        if (f == "inter") VeyAdsEventListener::OnInterstitialPaidAction.Invoke(v);
        if (f == "rewarded_inter") VeyAdsEventListener::OnRewardedInterstitialPaidAction.Invoke(v);
        if (f == "rewarded") VeyAdsEventListener::OnRewardVideoPaidAction.Invoke(v);
        if (f == "app_open") VeyAdsEventListener::OnAppOpenPaidAction.Invoke(v);
        std::vector<std::string> names = Names();
        ASSERT_GE(names.size(), 2u) << f;
        // An empty milestone text starts with the terminating zero and so counts as none. A
        // milestone is always looked for in third place, behind the detailed and summary events,
        // and the size check avoids reading past the end.
        if (*c.milestone)
            EXPECT_EQ(names.size() == 3 ? names[2] : "", c.milestone) << f;
        else
            EXPECT_EQ(names.size(), 2u) << f << " sent " << names.back();
    }
}

TEST_F(VeyDefaultEventTest, DetailedEventsGoOutEvenBeforeAnalyticsIsSetUpButMilestonesDoNot) {
    StartUnits(/*dependencies=*/false);
    // One more banner makes 5, the count at which Banner_5 is due. It goes through the general
    // logging path, which drops it without set-up, but the counter still moves on.
    VeyAds::AdsSaveData.BannerCount = 4;
    VeyAdsEventListener::OnBannerPaidAction.Invoke(Value(AdsNetwork::admob, "banner"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"paid_ad_impression_banner", "ad_revenue_sdk"}));
    EXPECT_EQ(VeyAds::AdsSaveData.BannerCount, 5u);
}

TEST(VeyDefaultEventTimers, OnlyD0MinuteNamesStartTimers) {
    // The number between the prefix and the suffix is returned as minutes. A result of -1 means no
    // timer: the number is missing, the case differs or the name has another form.
    EXPECT_EQ(VeyDefaultEvent::FirstOpenMinutes("D0_15_Minutes"), 15);
    EXPECT_EQ(VeyDefaultEvent::FirstOpenMinutes("D0_Minutes"), -1);
    EXPECT_EQ(VeyDefaultEvent::FirstOpenMinutes("d0_15_Minutes"), -1);
    EXPECT_EQ(VeyDefaultEvent::FirstOpenMinutes("Banner_5"), -1);
}

}  // namespace
}  // namespace plexo
