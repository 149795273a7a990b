#include "services/General_Config.h"

#include "platform/json/JsonRecord.h"
#include "services/RecordRanges.h"

PLEXO_JSON_RECORD(plexo::Rating_Config, level_show, show_each, on);
PLEXO_JSON_RECORD(plexo::Back_Home, on);
PLEXO_JSON_RECORD(plexo::ForceWifi_Config, on);
PLEXO_JSON_RECORD(plexo::Loading_Config, loading_time);
PLEXO_JSON_RECORD(plexo::Swap_Config, level, position, difficulty_level);
PLEXO_JSON_RECORD(plexo::Freeze_Config, time);
PLEXO_JSON_RECORD(plexo::Move_Config, move);
PLEXO_JSON_RECORD(plexo::Time_Config, level, time);
PLEXO_JSON_RECORD(plexo::Time_Out_Price, first, addition);
PLEXO_JSON_RECORD(plexo::Coin_Config, coin_reward, scissors_price, freeze_price, shuffle_price, move_price,
                  time_out_price);
PLEXO_JSON_RECORD(plexo::Heart_Notification, on, heart, title, desc, time);
PLEXO_JSON_RECORD(plexo::Notification_Config, on, period, number_of_times, messages, heart_notification);
PLEXO_JSON_RECORD(plexo::General_Config, id, difficult_level, rating_config, back_home, force_wifi, loading_config,
                  swap_config, freeze_config, move_config, time_config, life_config, coin_config,
                  notification_config);

namespace plexo {

namespace {

using ranges::OutOfRange;
using ranges::Rule;

// The valid range of every member the game computes with, and what a value
// outside it becomes. Zero stays valid wherever a document without the member
// means zero (no reward, free boosters, no loading wait). Members without a
// row take any value safely: `id` is only reported, every `difficult_level`
// selects a variant (<= 0, 1, >= 2), the rating schedule is compared in 64
// bits, and no part of the game reads `notification_config` numbers yet.
constexpr Rule<General_Config> kGeneralRules[] = {
    // Loading longer than this reads as a frozen start.
    {"loading_config.loading_time", 0, 10, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.loading_config.loading_time; }},
    // Seconds on the level bar, which shows minutes within the hour.
    {"freeze_config.time", 0, 3599, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.freeze_config.time; }},
    {"move_config.move", 0, 999, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.move_config.move; }},
    // Minutes per life: 1 min .. 24 h; anything else is the usual 30 minutes.
    {"life_config", 1, 1440, OutOfRange::Default, [](General_Config& c) -> ranges::Field { return &c.life_config; },
     30},
    {"coin_config.coin_reward", 0, 1'000'000, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.coin_config.coin_reward; }},
    {"coin_config.scissors_price", 0, ranges::kMaxCoins, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.coin_config.scissors_price; }},
    {"coin_config.freeze_price", 0, ranges::kMaxCoins, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.coin_config.freeze_price; }},
    {"coin_config.shuffle_price", 0, ranges::kMaxCoins, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.coin_config.shuffle_price; }},
    {"coin_config.move_price", 0, ranges::kMaxCoins, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.coin_config.move_price; }},
    {"coin_config.time_out_price.first", 0, ranges::kMaxCoins, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.coin_config.time_out_price.first; }},
    {"coin_config.time_out_price.addition", 0, ranges::kMaxCoins, OutOfRange::Clamp,
     [](General_Config& c) -> ranges::Field { return &c.coin_config.time_out_price.addition; }},
};

// A swap naming a level that does not exist would send the player to no level.
constexpr Rule<Swap_Config> kSwapRules[] = {
    {"level", 1, ranges::kMaxLevel, OutOfRange::Drop, [](Swap_Config& e) -> ranges::Field { return &e.level; }},
    {"position", 1, ranges::kMaxLevel, OutOfRange::Drop,
     [](Swap_Config& e) -> ranges::Field { return &e.position; }},
};

// A dropped override leaves the level with the time limit of its own file.
constexpr Rule<Time_Config> kTimeRules[] = {
    {"level", 1, ranges::kMaxLevel, OutOfRange::Drop, [](Time_Config& e) -> ranges::Field { return &e.level; }},
    {"time", 1, 3599, OutOfRange::Drop, [](Time_Config& e) -> ranges::Field { return &e.time; }},
};

constexpr std::string_view kRecordName = "general_config";

}  // namespace

int General_Config::CheckRanges() {
    return ranges::Apply<General_Config>(*this, kRecordName, kGeneralRules) +
           ranges::ApplyToList<Swap_Config>(swap_config, kRecordName, "swap_config", kSwapRules) +
           ranges::ApplyToList<Time_Config>(time_config, kRecordName, "time_config", kTimeRules);
}

bool General_Config::TryFromJsonText(std::string_view text, General_Config& out, std::string* error) {
    return json::TryFromJson(text, out, error);
}

General_Config General_Config::FromJsonText(std::string_view text) { return json::FromJson<General_Config>(text); }

std::string General_Config::ToJsonText() const { return json::ToJson(*this); }

}  // namespace plexo
