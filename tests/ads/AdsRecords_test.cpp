/*
 * Checks the plain ad records without an adapter: config parsing and range repair, the choice of
 * unit id by platform, name text, and the conversion from micros. Parsing and repair are separate
 * steps, so TryFromJsonText leaves negative numbers in the record until CheckRanges runs.
 * Platform::current is shared state, so the unit id test puts it back to Desktop when it ends.
 */
#include <gtest/gtest.h>

#include "ads/ActionShowAds.h"
#include "ads/Ads_Config.h"
#include "ads/AdsUnit.h"
#include "ads/VeyAdsAdValue.h"

namespace plexo {
namespace {

TEST(Ads_Config, MissingSubRecordsMapToZeroAndWrongKindsToNothing) {
    Ads_Config c;
    // The unknown member "x" does not fail the parse, and the absent open_ads equals a default
    // record.
    ASSERT_TRUE(Ads_Config::TryFromJsonText(R"({"id":4,"interstitial":{"level_start":3,"capping_time":25},"x":1})", c));
    EXPECT_EQ(c.id, 4);
    EXPECT_EQ(c.interstitial.capping_time, 25);
    EXPECT_EQ(c.open_ads, Open_Ad_Config{});
    EXPECT_FALSE(Ads_Config::TryFromJsonText(R"({"id":"four"})", c));
    EXPECT_FALSE(Ads_Config::TryFromJsonText("[]", c));
}

// Below zero means the same as zero for a level threshold or a capping time;
// it is put at zero and logged. A large value (a way to turn a format off) stays.
TEST(Ads_Config, ThresholdsAndCappingTimesBelowZeroArePutAtZero) {
    Ads_Config c;
    // -2147483648 has no positive int32 counterpart, so a repair that negated the value would
    // overflow; zero has to be assigned.
    ASSERT_TRUE(Ads_Config::TryFromJsonText(
        R"({"interstitial":{"level_start":-3,"capping_time":-30,"level_change_ads_id":-1},)"
        R"("open_ads":{"start_level":-1,"capping_time":-60,"time_in_background":-10},"banner":{"level_show":-5},)"
        R"("rewarded_inter":{"level_start":-2,"capping_time":-2147483648},"rewarded":{"capping_time":-1}})",
        c));
    // One is counted per repaired field: the text holds ten negative values, so the result is 10.
    EXPECT_EQ(c.CheckRanges(), 10);
    for (std::int32_t v : {c.interstitial.level_start, c.interstitial.capping_time, c.interstitial.level_change_ads_id,
                           c.open_ads.start_level, c.open_ads.capping_time, c.open_ads.time_in_background,
                           c.banner.level_show, c.rewarded_inter.level_start, c.rewarded_inter.capping_time,
                           c.rewarded.capping_time}) {
        EXPECT_EQ(v, 0);
    }
    Ads_Config off;
    ASSERT_TRUE(Ads_Config::TryFromJsonText(R"({"interstitial":{"level_start":2147483647,"capping_time":86400}})", off));
    const Ads_Config before = off;
    EXPECT_EQ(off.CheckRanges(), 0);
    EXPECT_EQ(off, before);
}

TEST(AdsUnit, DesktopAndEditorUseAndroidIdsAndSetAdIdChangesNothing) {
    AdsUnit u{false, "prod-a", "prod-i", "test-a", "test-i"};
    for (auto p : {RuntimePlatform::Desktop, RuntimePlatform::Editor}) {
        Platform::current = p;
        EXPECT_EQ(u.ID(), "prod-a");
        u.SetAdId("new");
        EXPECT_EQ(u.Android, "prod-a");
    }
    u.IsTest = true;
    EXPECT_EQ(u.ID(), "test-a");
    Platform::current = RuntimePlatform::IPhonePlayer;
    // IsTest is still true here, so the platform switch alone moves the answer from test-a to
    // test-i.
    EXPECT_EQ(u.ID(), "test-i");
    // Even in test mode SetAdId writes the production id, leaving IOS_Test as it was.
    u.SetAdId("ios-new");
    EXPECT_EQ(u.IOS, "ios-new");
    EXPECT_EQ(u.IOS_Test, "test-i");
    Platform::current = RuntimePlatform::Desktop;
}

TEST(ActionShowAds, NamesTravelExactly) {
    EXPECT_EQ(ToString(ActionShowAds::Level_Interstitial), "Level_Interstitial");
    EXPECT_EQ(ToString(ActionShowAds::Banner_Impression), "Banner_Impression");
    EXPECT_EQ(AdsNetworkFromConfigText("IronSource"), AdsNetwork::ironsource);
    // Letter case is forgiven, but the trailing space is not trimmed and gives no network.
    EXPECT_FALSE(AdsNetworkFromConfigText("admob ").has_value());
}

TEST(VeyAdsAdValue, ValueIsDividedInSinglePrecision) {
    EXPECT_EQ(VeyAdsAdValue::ValueFromMicros(123456), static_cast<double>(123456.0f / 1000000.0f));
    EXPECT_NE(VeyAdsAdValue::ValueFromMicros(123456), 0.123456);
}

}  // namespace
}  // namespace plexo
