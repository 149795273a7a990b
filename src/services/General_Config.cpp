#include "services/General_Config.h"

#include "progression/detail/RecordJson.h"

namespace plexo {

template <class V>
void Fields(Rating_Config& r, V&& v) {
    v("level_show", r.level_show);
    v("show_each", r.show_each);
    v("on", r.on);
}
template <class V>
void Fields(Back_Home& r, V&& v) {
    v("on", r.on);
}
template <class V>
void Fields(ForceWifi_Config& r, V&& v) {
    v("on", r.on);
}
template <class V>
void Fields(Loading_Config& r, V&& v) {
    v("loading_time", r.loading_time);
}
template <class V>
void Fields(Swap_Config& r, V&& v) {
    v("level", r.level);
    v("position", r.position);
    v("difficulty_level", r.difficulty_level);
}
template <class V>
void Fields(Freeze_Config& r, V&& v) {
    v("time", r.time);
}
template <class V>
void Fields(Move_Config& r, V&& v) {
    v("move", r.move);
}
template <class V>
void Fields(Time_Config& r, V&& v) {
    v("level", r.level);
    v("time", r.time);
}
template <class V>
void Fields(Time_Out_Price& r, V&& v) {
    v("first", r.first);
    v("addition", r.addition);
}
template <class V>
void Fields(Coin_Config& r, V&& v) {
    v("coin_reward", r.coin_reward);
    v("scissors_price", r.scissors_price);
    v("freeze_price", r.freeze_price);
    v("shuffle_price", r.shuffle_price);
    v("move_price", r.move_price);
    v("time_out_price", r.time_out_price);
}
template <class V>
void Fields(Heart_Notification& r, V&& v) {
    v("on", r.on);
    v("heart", r.heart);
    v("title", r.title);
    v("desc", r.desc);
    v("time", r.time);
}
template <class V>
void Fields(Notification_Config& r, V&& v) {
    v("on", r.on);
    v("period", r.period);
    v("number_of_times", r.number_of_times);
    v("messages", r.messages);
    v("heart_notification", r.heart_notification);
}
template <class V>
void Fields(General_Config& r, V&& v) {
    v("id", r.id);
    v("difficult_level", r.difficult_level);
    v("rating_config", r.rating_config);
    v("back_home", r.back_home);
    v("force_wifi", r.force_wifi);
    v("loading_config", r.loading_config);
    v("swap_config", r.swap_config);
    v("freeze_config", r.freeze_config);
    v("move_config", r.move_config);
    v("time_config", r.time_config);
    v("life_config", r.life_config);
    v("coin_config", r.coin_config);
    v("notification_config", r.notification_config);
}

bool General_Config::TryFromJsonText(std::string_view text, General_Config& out) {
    if (recordjson::FromText(text, out)) return true;
    out = General_Config{};
    return false;
}

General_Config General_Config::FromJsonText(std::string_view text) {
    General_Config r;
    TryFromJsonText(text, r);
    return r;
}

std::string General_Config::ToJsonText() const { return recordjson::ToText(*this); }

}  // namespace plexo
