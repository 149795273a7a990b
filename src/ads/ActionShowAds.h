#pragma once
// Why an ad is shown, and which mediation network an adapter speaks to. The
// names travel as text in reports, so they are spelled exactly.
#include <optional>
#include <string>
#include <string_view>

namespace plexo {

enum class ActionShowAds {
    Banner_Impression = 0,
    BackToGame = 1,
    InterstitialFocus = 2,
    Level_Interstitial = 3,
    Reward = 4,
    Test = 5,
};

std::string ToString(ActionShowAds a);

enum class AdsNetwork {
    admob = 0,
    max = 1,
    ironsource = 2,
};

std::string ToString(AdsNetwork n);
// Case-insensitive match of a configuration text ("AdMob" -> admob); unknown: none.
std::optional<AdsNetwork> AdsNetworkFromConfigText(std::string_view text);

}  // namespace plexo
