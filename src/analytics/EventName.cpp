/*
 * Converts event names, parameter names and parameter values to the text used in reports, and
 * event names back from text. Two tables indexed by enum number drive the name conversions, so
 * table order and enum values must agree. Numeric values go through NumberText, which fixes one
 * spelling whatever the locale.
 */
#include "analytics/EventName.h"

#include <array>
#include <charconv>
#include <cmath>

namespace plexo {

namespace {
// The position is the enum's number, so entries cannot be reordered or removed. The empty strings
// at 7 and 8 hold reserved numbers and keep "af_purchase" at 9.
constexpr std::array<std::string_view, 31> kEventNames = {
    "paid_ad_impression_app_open", "paid_ad_impression_banner", "paid_ad_impression_interstitial",
    "paid_ad_impression_video",    "paid_ad_impression_native", "paid_ad_impression_rewarded_inter",
    "Rating",                      "",                          "",
    "af_purchase",                 "Interstitial_Expired",      "App_Open_Expired",
    "VideoReward_Expired",         "tracking_screen",           "Banner_5",
    "Inter_10",                    "Tuto_Completed",            "Level_Up_4",
    "Level_Up_5",                  "Level_Up_6",                "Level_Up_7",
    "Level_Up_8",                  "Level_Up_9",                "Interstitial_1",
    "Interstitial_2",              "Interstitial_3",            "Interstitial_4",
    "Interstitial_5",              "Rewarded_1",                "Rewarded_2",
    "Rewarded_3",
};
constexpr std::array<std::string_view, 17> kParaNames = {
    "valuemicros", "currency",    "precision", "adunitid", "network", "Action_Show_Ads",
    "Revenue",     "level_id",    "mode_id",   "screen_view", "Type", "Level",
    "Star_Number", "Value",       "Count",     "ID",       "Reason",
};

}  // namespace

std::vector<EventName> AllEventNames() {
    std::vector<EventName> out;
    for (std::size_t i = 0; i < kEventNames.size(); ++i)
        if (!kEventNames[i].empty()) out.push_back(static_cast<EventName>(i));
    return out;
}

namespace {
// Numbers as the reports write them: shortest round trip, exponent as E+NN.
std::string FixExponent(std::string s) {
    // Rewrites "1e+20" as "1E+20"; text without an exponent passes unchanged. "Infinity" and "NaN"
    // are returned before this step.
    auto e = s.find('e');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    char sign = '+';
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        sign = exp[0];
        exp = exp.substr(1);
    }
    while (exp.size() < 2) exp = "0" + exp;
    return mantissa + "E" + sign + exp;
}
}  // namespace

std::string ToString(EventName e) {
    auto i = static_cast<std::size_t>(e);
    // Reserved or out-of-table values fall back to their digits, so 7 gives "7", which
    // EventNameFromString does not accept.
    if (i < kEventNames.size() && !kEventNames[i].empty()) return std::string(kEventNames[i]);
    return std::to_string(static_cast<int>(e));
}

std::optional<EventName> EventNameFromString(std::string_view text) {
    // Without this test an empty text would match the reserved slot at 7.
    if (text.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kEventNames.size(); ++i)
        if (kEventNames[i] == text) return static_cast<EventName>(i);
    return std::nullopt;
}

std::string ToString(ParaName p) {
    auto i = static_cast<std::size_t>(p);
    return i < kParaNames.size() ? std::string(kParaNames[i]) : std::to_string(static_cast<int>(p));
}

std::string ToString(LevelMode m) { return m == LevelMode::Normal ? "Normal" : std::to_string(static_cast<int>(m)); }

std::string NumberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a format argument to_chars picks the shorter of plain and exponent notation, so
    // 100000 comes out as "1e+05" and ends as "1E+05". The longest such double fits easily in 64
    // characters.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return FixExponent(std::string(buf, r.ptr));
}

// Not forwarded to the double overload: 0.1f gives "0.1" here, but widened first it would give
// "0.10000000149011612".
std::string NumberText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return FixExponent(std::string(buf, r.ptr));
}

std::string Param::ValueText() const {
    struct Visitor {
        std::string operator()(std::uint32_t v) const { return std::to_string(v); }
        std::string operator()(const std::string& v) const { return v; }
        // Float and double have separate overloads so each value is formatted at its own
        // precision.
        std::string operator()(float v) const { return NumberText(v); }
        std::string operator()(double v) const { return NumberText(v); }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace plexo
