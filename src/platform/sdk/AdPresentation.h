#pragma once
// What a front end draws of the ad SDK, and how it forwards the player's taps.
// The SDK owns the timeline: a full-screen ad runs in game time (its elapsed
// time advances with every frame update of the SDK), earns its reward at the
// end, and raises focus-lost then pause when it opens and resume then
// focus-gained when it closes, through engine::Application. A window only draws
// the current state (video at `elapsed`, the countdown, the close or skip
// control, the "Ad" badge, banners at their rectangles, the consent dialog)
// and calls the controls below; plexo-sim calls the same controls.
//
// Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/MobileAds.h"

namespace plexo::sdk {

struct AdOnScreen {
    enum class Kind { Video, Image };
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    Kind kind = Kind::Video;
    // A local file (cached or shipped): the video or the static image.
    std::string mediaPath;
    int mediaWidth = 0, mediaHeight = 0;
    std::string label;         // "Test Ad" for the test network, else the ad's title
    std::string clickThrough;  // empty: the ad is not clickable
    double duration = 0;       // seconds
    double elapsed = 0;        // seconds of game time since it opened
    std::optional<double> skipOffset;  // seconds; none: no skip control
    bool completed = false;            // played to its end
    bool rewarded = false;             // a rewarded format
    bool rewardEarned = false;

    double Remaining() const { return elapsed < duration ? duration - elapsed : 0; }
    // The skip control shows (interstitial and app-open only).
    bool CanSkip() const { return !rewarded && !completed && skipOffset && elapsed >= *skipOffset; }
    // The close control shows: at the end, or for a non-rewarded ad once it can be skipped.
    bool CanClose() const { return completed || CanSkip(); }
    // Closing now loses the reward: the front end asks "are you sure" first.
    bool CloseForfeitsReward() const { return rewarded && !completed; }
};

struct BannerOnScreen {
    int id = 0;  // BannerView::Id()
    std::string adUnitId;
    AdSize::Kind kind = AdSize::Kind::Standard;
    AdPosition position = AdPosition::Bottom;
    // Pixels, origin at the bottom-left of the screen.
    int x = 0, y = 0, width = 0, height = 0;
    std::string imagePath;  // local file
    std::string label;
    bool clickable = false;
};

struct ConsentFormOnScreen {
    std::string title = "Your privacy";
    std::string message =
        "We use ads to keep this game free. May our partners use data from this device to show ads that "
        "suit you? You can change this at any time in Settings.";
    std::string acceptLabel = "Consent";
    std::string refuseLabel = "Do not consent";
};

class AdPresentation {
public:
    // The full-screen ad covering the game, if any.
    static const AdOnScreen* Current();
    // Visible, loaded banners.
    static std::vector<BannerOnScreen> Banners();

    // Controls of the ad on screen. Each returns false (and does nothing) with
    // `why` set when the control is not available now.
    // Close: allowed when CanClose(), and for rewarded formats at any time
    // (forfeiting the reward before the end).
    static bool Close(std::string* why = nullptr);
    static bool Skip(std::string* why = nullptr);
    // Opens the click-through address through the game's address opener.
    static bool Click(std::string* why = nullptr);
    // Runs the ad to its end at once (quartiles, completion, reward).
    static bool Finish(std::string* why = nullptr);
    // The front end could not present it (e.g. the video does not decode):
    // the ad closes with a failed-to-show error carrying `message`.
    static bool FailToShow(const std::string& message, std::string* why = nullptr);
    // When set, an ad closes by itself at its end (a player who closes at once;
    // plexo-sim's default). Off for a window, where the player closes it.
    static void SetCloseAtEnd(bool close);

    static bool ClickBanner(int id, std::string* why = nullptr);

    // The consent form, while it waits for an answer.
    static const ConsentFormOnScreen* ConsentForm();
    static bool AnswerConsent(bool personalizedAdsAllowed, std::string* why = nullptr);
};

}  // namespace plexo::sdk
