#pragma once
// Analytics event and parameter names; the name sent is the member's name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plexo {

enum class EventName {
    paid_ad_impression_app_open = 0,
    paid_ad_impression_banner = 1,
    paid_ad_impression_interstitial = 2,
    paid_ad_impression_video = 3,
    paid_ad_impression_native = 4,
    paid_ad_impression_rewarded_inter = 5,
    Rating = 6,
    // 7 and 8 are reserved and carry no name.
    af_purchase = 9,
    Interstitial_Expired = 10,
    App_Open_Expired = 11,
    VideoReward_Expired = 12,
    tracking_screen = 13,
    Banner_5 = 14,
    Inter_10 = 15,
    Tuto_Completed = 16,
    Level_Up_4 = 17,
    Level_Up_5 = 18,
    Level_Up_6 = 19,
    Level_Up_7 = 20,
    Level_Up_8 = 21,
    Level_Up_9 = 22,
    Interstitial_1 = 23,
    Interstitial_2 = 24,
    Interstitial_3 = 25,
    Interstitial_4 = 26,
    Interstitial_5 = 27,
    Rewarded_1 = 28,
    Rewarded_2 = 29,
    Rewarded_3 = 30,
};

// The member name; a reserved value gives its number as text.
std::string ToString(EventName e);
// The member whose name is exactly `text` (case-sensitive).
std::optional<EventName> EventNameFromString(std::string_view text);
// Every member, in value order (the reserved values are not members).
std::vector<EventName> AllEventNames();

enum class ParaName {
    valuemicros = 0,
    currency = 1,
    precision = 2,
    adunitid = 3,
    network = 4,
    Action_Show_Ads = 5,
    Revenue = 6,
    level_id = 7,
    mode_id = 8,
    screen_view = 9,
    Type = 10,
    Level = 11,
    Star_Number = 12,
    Value = 13,
    Count = 14,
    ID = 15,
    Reason = 16,
};

std::string ToString(ParaName p);

enum class LevelMode { Normal = 0 };
std::string ToString(LevelMode m);

// One named parameter; its value travels as text.
struct Param {
    ParaName paramName = ParaName::valuemicros;
    std::variant<std::uint32_t, std::string, float, double, std::int64_t> value;

    Param(ParaName name, std::uint32_t v) : paramName(name), value(v) {}
    Param(ParaName name, std::string v) : paramName(name), value(std::move(v)) {}
    Param(ParaName name, const char* v) : paramName(name), value(std::string(v)) {}
    Param(ParaName name, float v) : paramName(name), value(v) {}
    Param(ParaName name, double v) : paramName(name), value(v) {}
    Param(ParaName name, std::int64_t v) : paramName(name), value(v) {}
    // A plain int travels as the 64-bit integer, the closest of the kinds above.
    Param(ParaName name, int v) : paramName(name), value(static_cast<std::int64_t>(v)) {}

    // The value's text form: integers in decimal, floats in their shortest
    // round-trip form (0.25, 1E+20).
    std::string ValueText() const;
};

// Shortest round-trip text of a number, written the way the reports expect.
std::string NumberText(double v);
std::string NumberText(float v);

}  // namespace plexo
