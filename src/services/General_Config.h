#pragma once
// The general tuning record delivered under the remote-configuration key
// "general_config". Every field keeps its JSON member name; a new record (and
// any member missing from the document) is zero, false or empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/Json.h"

namespace plexo {

struct Rating_Config {
    int32_t level_show = 0;  // level at which the rating prompt is first offered
    int32_t show_each = 0;   // levels between offers after that
    bool on = false;
    bool operator==(const Rating_Config&) const = default;
};

struct Back_Home {
    bool on = false;
    bool operator==(const Back_Home&) const = default;
};

struct ForceWifi_Config {
    bool on = false;  // true: the game requires a network connection
    bool operator==(const ForceWifi_Config&) const = default;
};

struct Loading_Config {
    float loading_time = 0.0f;  // seconds the loading screen runs
    bool operator==(const Loading_Config&) const = default;
};

// When the difficulty matches, level `level` is played at position `position`
// and level `position` at position `level`.
struct Swap_Config {
    int32_t level = 0;
    int32_t position = 0;
    int32_t difficulty_level = 0;
    bool operator==(const Swap_Config&) const = default;
};

struct Freeze_Config {
    int32_t time = 0;  // seconds of the freeze booster and of a timed continue
    bool operator==(const Freeze_Config&) const = default;
};

struct Move_Config {
    int32_t move = 0;  // moves of the moves booster and of a move continue
    bool operator==(const Move_Config&) const = default;
};

struct Time_Config {
    int32_t level = 0;
    int32_t time = 0;  // replaces the time limit in the level file
    bool operator==(const Time_Config&) const = default;
};

struct Time_Out_Price {
    int32_t first = 0;     // coins for the first continue in a level
    int32_t addition = 0;  // added for each further continue
    bool operator==(const Time_Out_Price&) const = default;
};

struct Coin_Config {
    int32_t coin_reward = 0;
    int32_t scissors_price = 0;
    int32_t freeze_price = 0;
    int32_t shuffle_price = 0;
    int32_t move_price = 0;
    Time_Out_Price time_out_price;
    bool operator==(const Coin_Config&) const = default;
};

struct Heart_Notification {
    bool on = false;
    int32_t heart = 0;  // refilled lives the notification waits for
    std::string title;
    std::string desc;
    int32_t time = 0;  // extra seconds added to the fire time
    bool operator==(const Heart_Notification&) const = default;
};

struct Notification_Config {
    bool on = false;
    int64_t period = 0;  // seconds from now until the reminders fire
    int32_t number_of_times = 0;
    std::vector<std::string> messages;
    Heart_Notification heart_notification;
    bool operator==(const Notification_Config&) const = default;
};

struct General_Config {
    int32_t id = 0;
    int32_t difficult_level = 0;
    Rating_Config rating_config;
    Back_Home back_home;
    ForceWifi_Config force_wifi;
    Loading_Config loading_config;
    std::vector<Swap_Config> swap_config;
    Freeze_Config freeze_config;
    Move_Config move_config;
    std::vector<Time_Config> time_config;
    int32_t life_config = 0;  // minutes for one life to refill
    Coin_Config coin_config;
    Notification_Config notification_config;

    // Maps a JSON document onto a new record. A document that does not map
    // (not JSON, not an object, a member of the wrong kind) yields the empty
    // record, and TryFromJsonText reports false with the reason in *error.
    static bool TryFromJsonText(std::string_view text, General_Config& out, std::string* error = nullptr);
    static General_Config FromJsonText(std::string_view text);
    // The record as JSON, members in declaration order.
    std::string ToJsonText() const;

    // Puts every member that maps but is outside its range right (the table
    // in General_Config.cpp) and logs one line for each. The remote
    // configuration unit applies it to every record it hands out. Returns how
    // many values were outside.
    int CheckRanges();

    bool operator==(const General_Config&) const = default;
};

}  // namespace plexo

PLEXO_JSON_DECLARE(plexo::General_Config);
