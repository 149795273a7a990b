/*
 * Checks how a JSON document becomes a general configuration record and how out-of-range values in
 * it are put right. The two steps are separate: mapping either fills the record or leaves it
 * empty, judging syntax and types alone, and CheckRanges afterwards corrects single members, logs
 * a warning for each and returns the number of corrections. A value such as -5 therefore maps
 * without complaint and is caught in the second step. The tests of both steps share one full
 * document whose values all lie in range.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

#include "services/General_Config.h"

namespace plexo {
namespace {

// The range tests patch this document and expect exactly one correction, so every value in it has
// to stay inside its range; one bad value here would break all of those cases.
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
    // A missing section equals a default-constructed one, so absent prices read as 0 and are not
    // left undefined.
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
    // "Id" does not match "id" and is treated like any other unknown member: it is skipped, and
    // the rest of the document still maps.
    EXPECT_EQ(c.id, 0);
    EXPECT_EQ(c.life_config, 20);
}

TEST(GeneralConfig, DocumentsThatDoNotMapYieldTheEmptyRecord) {
    // One bad member rejects the whole document, even deep inside a list. The cases cover broken
    // syntax, a root that is not an object, and wrong types: a fraction for an integer, null for a
    // boolean, an object where a list is expected. 99999999999 is rejected because it does not fit
    // a 32-bit integer, instead of being cut down.
    for (const char* text : {"", "not json", "[1, 2]", "42", R"({"id": "seven"})", R"({"life_config": 2.5})", R"({"force_wifi": {"on": null}})",
                             R"({"swap_config": {"level": 1}})", R"({"id": 99999999999})",
                             R"({"notification_config": {"messages": [1]}})", R"({"id": 1)"}) {
        General_Config c;
        // A value left from before the call has to disappear: on failure the output is reset to
        // the empty record, not left as it was.
        c.id = 3;
        EXPECT_FALSE(General_Config::TryFromJsonText(text, c)) << text;
        EXPECT_EQ(c, General_Config{}) << text;
    }
}

TEST(GeneralConfig, WrittenFormReadsBackEqualAndKeepsDeclarationOrder) {
    General_Config c = General_Config::FromJsonText(kFullDocument);
    std::string text = c.ToJsonText();
    // Equality after writing and reading again catches a member that is mapped in one direction
    // only.
    EXPECT_EQ(General_Config::FromJsonText(text), c);
    // Matching at position 0 fixes the order of the first members, and the next check does the
    // same for two later ones.
    EXPECT_EQ(text.rfind(R"({"id":7,"difficult_level":2,"rating_config":{"level_show":10,)", 0), 0u) << text;
    EXPECT_LT(text.find("\"life_config\""), text.find("\"coin_config\""));
}

// Reads the whole log, so a caller has to clear it before the step whose warnings it wants to
// count.
std::vector<std::string> Warnings() {
    std::vector<std::string> out;
    for (const engine::LogLine& l : engine::Log::Lines())
        if (l.level == engine::LogLevel::Warning) out.push_back(l.text);
    return out;
}

// Each patch goes over the full document; the member then holds `used`, and
// one warning names the member and the value sent.
TEST(GeneralConfigRanges, ValuesOutsideTheirRangeArePutRightWithOneLineEach) {
    struct Case {
        const char* patch;
        const char* pointer;  // into the checked record's JSON
        const char* used;
        const char* logged;  // the start of the warning's "member = value"
    };
    // Three kinds of correction appear. Most numbers move to the nearer end of their range, so a
    // freeze time of 1000000 becomes 3599 and -5 becomes 0. A bad life_config is replaced by 30 on
    // either side, because the lower end would still refill far too fast; 40000000 minutes would
    // also be 2400000000 seconds, more than a 32-bit integer holds. A list entry with a bad member
    // is removed whole while its neighbours stay.
    const Case cases[] = {
        {R"({"loading_config": {"loading_time": 1e9}})", "/loading_config/loading_time", "10.0",
         "loading_config.loading_time = 1000000000"},
        {R"({"loading_config": {"loading_time": -2}})", "/loading_config/loading_time", "0.0",
         "loading_config.loading_time = -2"},
        {R"({"coin_config": {"coin_reward": -5000}})", "/coin_config/coin_reward", "0", "coin_config.coin_reward = -5000"},
        {R"({"coin_config": {"coin_reward": 2147483647}})", "/coin_config/coin_reward", "1000000",
         "coin_config.coin_reward = 2147483647"},
        {R"({"coin_config": {"scissors_price": -1}})", "/coin_config/scissors_price", "0", "coin_config.scissors_price = -1"},
        {R"({"coin_config": {"freeze_price": -2147483648}})", "/coin_config/freeze_price", "0",
         "coin_config.freeze_price = -2147483648"},
        {R"({"coin_config": {"shuffle_price": 2147483647}})", "/coin_config/shuffle_price", "999999999",
         "coin_config.shuffle_price = 2147483647"},
        {R"({"coin_config": {"move_price": -150}})", "/coin_config/move_price", "0", "coin_config.move_price = -150"},
        {R"({"coin_config": {"time_out_price": {"first": -300, "addition": 50}}})", "/coin_config/time_out_price/first",
         "0", "coin_config.time_out_price.first = -300"},
        {R"({"coin_config": {"time_out_price": {"first": 100, "addition": -2147483648}}})",
         "/coin_config/time_out_price/addition", "0", "coin_config.time_out_price.addition = -2147483648"},
        {R"({"freeze_config": {"time": -5}})", "/freeze_config/time", "0", "freeze_config.time = -5"},
        {R"({"freeze_config": {"time": 1000000}})", "/freeze_config/time", "3599", "freeze_config.time = 1000000"},
        {R"({"move_config": {"move": -1}})", "/move_config/move", "0", "move_config.move = -1"},
        {R"({"move_config": {"move": 2147483647}})", "/move_config/move", "999", "move_config.move = 2147483647"},
        {R"({"life_config": 0})", "/life_config", "30", "life_config = 0"},
        {R"({"life_config": -5})", "/life_config", "30", "life_config = -5"},
        {R"({"life_config": 40000000})", "/life_config", "30", "life_config = 40000000"},
        // A bad list entry is left out; the level keeps its own time limit.
        {R"({"time_config": [{"level": 40, "time": -5}]})", "/time_config", "[]", "time_config[0].time = -5"},
        {R"({"time_config": [{"level": 0, "time": 60}, {"level": 3, "time": 60}]})", "/time_config",
         R"([{"level": 3, "time": 60}])", "time_config[0].level = 0"},
        {R"({"swap_config": [{"level": 12, "position": 2000, "difficulty_level": 2}]})", "/swap_config", "[]",
         "swap_config[0].position = 2000"},
    };
    for (const Case& c : cases) {
        nlohmann::json doc = nlohmann::json::parse(kFullDocument);
        // A merge patch changes objects member by member but replaces a list as a whole. A patched
        // time_config therefore holds only the patch's entries, and index 0 in the expected
        // warning refers to those.
        doc.merge_patch(nlohmann::json::parse(c.patch));
        General_Config config;
        // Mapping must accept the bad value, since ranges are not its concern; a failure here
        // would mean that the patch has a wrong type.
        ASSERT_TRUE(General_Config::TryFromJsonText(doc.dump(), config)) << c.patch;
        // Cleared after mapping, so that the lines counted below come from CheckRanges alone.
        engine::Log::ClearLines();
        EXPECT_EQ(config.CheckRanges(), 1) << c.patch;
        // The record is compared in its JSON form, so one pointer in the table can reach a number
        // or a whole list alike.
        const nlohmann::json checked = nlohmann::json::parse(config.ToJsonText());
        EXPECT_EQ(checked.at(nlohmann::json::json_pointer(c.pointer)), nlohmann::json::parse(c.used)) << c.patch;
        const std::vector<std::string> lines = Warnings();
        ASSERT_EQ(lines.size(), 1u) << c.patch;
        // Compares the start of the line up to "is outside"; the limits and the value used come
        // after that and are not checked here.
        EXPECT_EQ(lines[0].rfind(std::string("general_config: ") + c.logged + " is outside ", 0), 0u) << lines[0];
    }
}

TEST(GeneralConfigRanges, InRangeValuesAndAbsentMembersStayAsMapped) {
    General_Config full = General_Config::FromJsonText(kFullDocument);
    General_Config checked = full;
    EXPECT_EQ(checked.CheckRanges(), 0);
    // A count of 0 has to mean that nothing was touched, so the record is also compared with its
    // untouched copy.
    EXPECT_EQ(checked, full);
    // A document without coin_config still means free boosters and no reward;
    // only a refill period of 0 minutes is not kept (a life every second).
    General_Config empty = General_Config::FromJsonText(R"({"id": 2})");
    // The one correction is life_config, from 0 to 30. The absent loading_time is 0 as well but
    // stays, because 0 is a valid end of its range.
    EXPECT_EQ(empty.CheckRanges(), 1);
    EXPECT_EQ(empty.coin_config, Coin_Config{});
    EXPECT_EQ(empty.loading_config.loading_time, 0.0f);
    EXPECT_EQ(empty.life_config, 30);
    // The ends of each range are valid.
    General_Config edges = General_Config::FromJsonText(
        R"({"life_config": 1440, "loading_config": {"loading_time": 10}, "freeze_config": {"time": 3599},)"
        R"("coin_config": {"coin_reward": 1000000, "scissors_price": 999999999}, "time_config": [{"level": 950, "time": 1}]})");
    // Both 1440 and the other limits are inclusive, so none of them counts as a correction.
    // Members left out of this document are 0, which is also accepted, and the time_config entry
    // with a time of 1 is kept.
    EXPECT_EQ(edges.CheckRanges(), 0);
    EXPECT_EQ(edges.time_config.size(), 1u);
}

}  // namespace
}  // namespace plexo
