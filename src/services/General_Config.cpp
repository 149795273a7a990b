#include "services/General_Config.h"

#include "platform/json/JsonRecord.h"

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

bool General_Config::TryFromJsonText(std::string_view text, General_Config& out, std::string* error) {
    return json::TryFromJson(text, out, error);
}

General_Config General_Config::FromJsonText(std::string_view text) { return json::FromJson<General_Config>(text); }

std::string General_Config::ToJsonText() const { return json::ToJson(*this); }

}  // namespace plexo
