/*
 * Turns ad reasons and networks into the text used in reports, and configuration text back into a
 * network.
 */
#include "ads/ActionShowAds.h"

#include <cctype>

namespace plexo {

std::string ToString(ActionShowAds a) {
    switch (a) {
        case ActionShowAds::Banner_Impression: return "Banner_Impression";
        case ActionShowAds::BackToGame: return "BackToGame";
        case ActionShowAds::InterstitialFocus: return "InterstitialFocus";
        case ActionShowAds::Level_Interstitial: return "Level_Interstitial";
        case ActionShowAds::Reward: return "Reward";
        case ActionShowAds::Test: return "Test";
    }
    // A number outside the enum, such as 9 from a cast, comes out as "9" instead of an empty name.
    return std::to_string(static_cast<int>(a));
}

std::string ToString(AdsNetwork n) {
    switch (n) {
        case AdsNetwork::admob: return "admob";
        case AdsNetwork::max: return "max";
        case AdsNetwork::ironsource: return "ironsource";
    }
    return std::to_string(static_cast<int>(n));
}

std::optional<AdsNetwork> AdsNetworkFromConfigText(std::string_view text) {
    std::string lower(text);
    // tolower needs a non-negative value, hence the cast through unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "admob") return AdsNetwork::admob;
    if (lower == "max") return AdsNetwork::max;
    if (lower == "ironsource") return AdsNetwork::ironsource;
    // The whole text must match: "AdMob" is found, but "max " with a trailing space is not.
    return std::nullopt;
}

}  // namespace plexo
