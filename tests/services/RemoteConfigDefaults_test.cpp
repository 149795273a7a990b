/*
 * Checks the default remote configuration against the records that read it, so that a wrong name
 * or type in the asset shows up here. The first test loads the shipped defaults and parses each
 * text into its record; the second gives Parse bad and partial input.
 */
#include "services/RemoteConfigDefaults.h"

#include <gtest/gtest.h>

#include "ads/Ads_Config.h"
#include "analytics/AdjustEventsConfig.h"
#include "services/General_Config.h"
#include "services/RelatedAppsDataModule.h"

namespace plexo {
namespace {

TEST(RemoteConfigDefaults, ShippedDefaultsCoverEveryKeyAndMapOntoTheirRecords) {
    auto defaults = RemoteConfigDefaults::Load();
    ASSERT_EQ(defaults.size(), kRemoteConfigNames.size());
    std::map<RemoteConfigName, std::string> byName;
    // Looking up a name that is absent would insert an empty text, so the size check above comes
    // first.
    for (const auto& d : defaults) byName[d.Name] = d.defaultValue;

    std::string error;
    General_Config general;
    ASSERT_TRUE(json::TryFromJson(byName[RemoteConfigName::general_config], general, &error)) << error;
    EXPECT_EQ(general.difficult_level, 0);
    EXPECT_EQ(general.rating_config.level_show, 5);
    EXPECT_EQ(general.rating_config.show_each, 10);
    EXPECT_FLOAT_EQ(general.loading_config.loading_time, 2.0f);
    EXPECT_EQ(general.life_config, 30);
    EXPECT_GT(general.coin_config.coin_reward, 0);
    EXPECT_GT(general.coin_config.scissors_price, 0);
    // Prices and rewards are only required to be positive, so they can be tuned without touching
    // this test.
    EXPECT_GT(general.coin_config.time_out_price.first, 0);
    EXPECT_FALSE(general.notification_config.messages.empty());
    EXPECT_FALSE(general.notification_config.heart_notification.title.empty());
    EXPECT_FALSE(general.force_wifi.on);

    Ads_Config ads;
    ASSERT_TRUE(json::TryFromJson(byName[RemoteConfigName::ads_config], ads, &error)) << error;
    EXPECT_GT(ads.interstitial.capping_time, 0);
    Ads_Network_Config networks;
    ASSERT_TRUE(json::TryFromJson(byName[RemoteConfigName::ads_network_config], networks, &error)) << error;
    EXPECT_EQ(networks.ads_networks, std::vector<std::string>{"admob"});
    AdjustEventsConfig adjust;
    ASSERT_TRUE(json::TryFromJson(byName[RemoteConfigName::adjust_events_config], adjust, &error)) << error;
    EXPECT_TRUE(adjust.Android.appToken.empty());  // tokens come from settings, never the asset
    RelatedAppsDataModule apps;
    ASSERT_TRUE(json::TryFromJson(byName[RemoteConfigName::Related_Apps], apps, &error)) << error;
    // This default is a bare value rather than a JSON record, so it is compared as text.
    EXPECT_EQ(byName[RemoteConfigName::force_wifi], "0");
}

TEST(RemoteConfigDefaults, BrokenTextIsRefusedWithAReason) {
    std::string error;
    // The text is valid JSON, but an array has no names to map, so the result is empty and a
    // reason is given.
    EXPECT_FALSE(RemoteConfigDefaults::Parse("[1]", &error).has_value());
    EXPECT_FALSE(error.empty());
    auto partial = RemoteConfigDefaults::Parse(R"({"force_wifi":"1","unknown":"x"})");
    ASSERT_TRUE(partial.has_value());
    // The unknown key is dropped without failing the rest, and absent keys are not filled in,
    // which leaves one entry.
    ASSERT_EQ(partial->size(), 1u);
    EXPECT_EQ((*partial)[0].Name, RemoteConfigName::force_wifi);
}

}  // namespace
}  // namespace plexo
