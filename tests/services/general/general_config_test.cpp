#include <gtest/gtest.h>

#include "services/General_Config.h"

namespace plexo {
namespace {

constexpr const char* kFullDocument = R"({
  "id": 7, "difficult_level": 2,
  "rating_config": {"level_show": 10, "show_each": 15, "on": true},
  "back_home": {"on": true},
  "force_wifi": {"on": false},
  "loading_config": {"loading_time": 3.5},
  "swap_config": [{"level": 12, "position": 20, "difficulty_level": 2}, {"level": 3, "position": 4, "difficulty_level": 0}],
  "freeze_config": {"time": 15},
  "move_config": {"move": 5},
  "time_config": [{"level": 40, "time": 90}],
  "life_config": 30,
  "coin_config": {"coin_reward": 40, "scissors_price": 200, "freeze_price": 150, "shuffle_price": 100,
                  "move_price": 150, "time_out_price": {"first": 100, "addition": 50}},
  "notification_config": {"on": true, "period": 86400, "number_of_times": 3, "messages": ["Come back!", "Ropes wait"],
                          "heart_notification": {"on": true, "heart": 5, "title": "Lives full", "desc": "Play now", "time": 60}}
})";

TEST(GeneralConfig, MapsEveryMemberOfAFullDocument) {
    General_Config c;
    ASSERT_TRUE(General_Config::TryFromJsonText(kFullDocument, c));
    EXPECT_EQ(c.id, 7);
    EXPECT_EQ(c.difficult_level, 2);
    EXPECT_EQ(c.rating_config.level_show, 10);
    EXPECT_EQ(c.rating_config.show_each, 15);
    EXPECT_TRUE(c.rating_config.on);
    EXPECT_TRUE(c.back_home.on);
    EXPECT_FALSE(c.force_wifi.on);
    EXPECT_FLOAT_EQ(c.loading_config.loading_time, 3.5f);
    ASSERT_EQ(c.swap_config.size(), 2u);
    EXPECT_EQ(c.swap_config[0].level, 12);
    EXPECT_EQ(c.swap_config[0].position, 20);
    EXPECT_EQ(c.swap_config[0].difficulty_level, 2);
    EXPECT_EQ(c.freeze_config.time, 15);
    EXPECT_EQ(c.move_config.move, 5);
    ASSERT_EQ(c.time_config.size(), 1u);
    EXPECT_EQ(c.time_config[0].level, 40);
    EXPECT_EQ(c.time_config[0].time, 90);
    EXPECT_EQ(c.life_config, 30);
    EXPECT_EQ(c.coin_config.scissors_price, 200);
    EXPECT_EQ(c.coin_config.time_out_price.first, 100);
    EXPECT_EQ(c.coin_config.time_out_price.addition, 50);
    EXPECT_EQ(c.notification_config.period, 86400);
    EXPECT_EQ(c.notification_config.messages, (std::vector<std::string>{"Come back!", "Ropes wait"}));
    EXPECT_EQ(c.notification_config.heart_notification.title, "Lives full");
    EXPECT_EQ(c.notification_config.heart_notification.time, 60);
}

TEST(GeneralConfig, WithoutCoinConfigEveryPriceAndRewardIsZero) {
    General_Config c = General_Config::FromJsonText(R"({"difficult_level": 1, "freeze_config": {"time": 10}})");
    EXPECT_EQ(c.difficult_level, 1);
    EXPECT_EQ(c.freeze_config.time, 10);
    EXPECT_EQ(c.coin_config, Coin_Config{});
    EXPECT_EQ(c.coin_config.coin_reward, 0);
    EXPECT_EQ(c.coin_config.move_price, 0);
    EXPECT_EQ(c.coin_config.time_out_price.first, 0);
}

TEST(GeneralConfig, WithoutSwapConfigNoLevelIsExchanged) {
    General_Config c = General_Config::FromJsonText(R"({"time_config": [{"level": 2, "time": 60}]})");
    EXPECT_TRUE(c.swap_config.empty());
    EXPECT_EQ(c.time_config.size(), 1u);
}

TEST(GeneralConfig, UnknownMembersAreIgnoredAndNamesAreCaseSensitive) {
    General_Config c = General_Config::FromJsonText(R"({"Id": 5, "life_config": 20, "extra": {"a": [1]}})");
    EXPECT_EQ(c.id, 0);
    EXPECT_EQ(c.life_config, 20);
}

TEST(GeneralConfig, DocumentsThatDoNotMapYieldTheEmptyRecord) {
    for (const char* text : {"", "not json", "[1, 2]", "42", R"({"id": "seven"})", R"({"life_config": 2.5})", R"({"force_wifi": {"on": null}})",
                             R"({"swap_config": {"level": 1}})", R"({"id": 99999999999})",
                             R"({"notification_config": {"messages": [1]}})", R"({"id": 1)"}) {
        General_Config c;
        c.id = 3;
        EXPECT_FALSE(General_Config::TryFromJsonText(text, c)) << text;
        EXPECT_EQ(c, General_Config{}) << text;
    }
}

TEST(GeneralConfig, WrittenFormReadsBackEqualAndKeepsDeclarationOrder) {
    General_Config c = General_Config::FromJsonText(kFullDocument);
    std::string text = c.ToJsonText();
    EXPECT_EQ(General_Config::FromJsonText(text), c);
    EXPECT_EQ(text.rfind(R"({"id":7,"difficult_level":2,"rating_config":{"level_show":10,)", 0), 0u) << text;
    EXPECT_LT(text.find("\"life_config\""), text.find("\"coin_config\""));
}

}  // namespace
}  // namespace plexo
