#pragma once
// What the window draws of the ad SDK, over the game, and the player's taps on
// it: the banners at their rectangles, the full-screen ad (its picture, the
// "Ad" badge and label, the countdown, the close, skip and learn-more
// controls, the "are you sure" dialog of a rewarded ad) and the consent
// dialog. No GL here: pictures arrive as textures through a lookup, and the
// controls go to the SDK through AdControls, so tests drive both.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/render/DrawList.h"
#include "app/window/SdlWindow.h"
#include "platform/sdk/AdPresentation.h"

namespace plexo::app {

// One frame of the SDK's presentation state.
struct AdScene {
    const sdk::AdOnScreen* ad = nullptr;
    std::vector<sdk::BannerOnScreen> banners;
    const sdk::ConsentFormOnScreen* consent = nullptr;
    // The top of the game's bottom bar when it shows (SDK pixels, origin at
    // the bottom left), else 0: a medium rectangle stands on it.
    float bottomBarTop = 0;
};

// The SDK's controls (AdPresentation by default).
struct AdControls {
    std::function<bool()> close, skip, click;
    std::function<bool(int)> clickBanner;
    std::function<bool(bool)> answerConsent;
    static AdControls Sdk();
};

// A picture ready to draw, or texture 0.
struct AdPicture {
    uint32_t texture = 0;
    int width = 0, height = 0;
    bool topRowFirst = false;
};
using AdPictureLookup = std::function<AdPicture(const std::string& mediaPath)>;

enum class AdControl { None, Close, Skip, LearnMore, KeepWatching, CloseAnyway, Consent, Refuse, Banner };
const char* ToString(AdControl control);

struct AdControlRect {
    AdControl control = AdControl::None;
    float x = 0, y = 0, w = 0, h = 0;  // window pixels, top-left origin
    int bannerId = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class AdOverlay {
public:
    explicit AdOverlay(AdControls controls = AdControls::Sdk());

    // Lays the frame out (window pixels) and appends what to draw to `out`,
    // whose canvas is set to the window's size.
    void Build(const AdScene& scene, int width, int height, const AdPictureLookup& pictures, UiDraw* out);

    // True when the event is the overlay's and must not reach the game: every
    // pointer event, key and typed text while a full-screen ad or the consent
    // dialog is up; a press that starts on a banner (and the rest of that
    // press). Focus and pause events while a full-screen ad is up are the
    // SDK's: it paused the game when the ad opened and resumes it when it
    // closes. A window close always reaches the game.
    bool Consume(const AppEvent& event);

    // Whether a full-screen ad or the consent dialog covers the game (the
    // state of the last Build).
    bool Modal() const { return modal_; }
    bool ConfirmShown() const { return confirm_; }
    // The controls of the last Build, front-most last.
    const std::vector<AdControlRect>& Controls() const { return controls_; }
    std::optional<AdControlRect> Find(AdControl control, int bannerId = 0) const;
    // The last frame as JSON for a picture's notes: the ad's picture rect and
    // controls, the banners drawn, the dialogs.
    std::string DescribeJson() const;

private:
    void BuildAd(const sdk::AdOnScreen& ad, int width, int height, const AdPictureLookup& pictures, UiDraw* out);
    void BuildConsent(const sdk::ConsentFormOnScreen& form, int width, int height, UiDraw* out);
    void Activate(AdControl control, int bannerId);
    const AdControlRect* Hit(float x, float y) const;

    AdControls sdk_;
    std::vector<AdControlRect> controls_;
    bool modal_ = false;
    bool adUp_ = false;
    bool consentUp_ = false;
    bool confirm_ = false;
    bool canForfeit_ = false;  // the ad on screen is rewarded and before its end
    bool completed_ = false;
    bool rewarded_ = false;
    bool canClose_ = false;
    std::string adKey_;  // which ad the dialog state belongs to
    // The press under way: captured from its down to its up.
    bool captured_ = false;
    AdControl pressed_ = AdControl::None;
    int pressedBanner_ = 0;
    bool gamePress_ = false;  // the game saw this press begin
    // Notes for DescribeJson.
    std::string adFormat_;
    float mediaRect_[4] = {0, 0, 0, 0};
    bool mediaDrawn_ = false;
    struct BannerNote {
        int id = 0;
        float x = 0, y = 0, w = 0, h = 0;
        bool drawn = false;
        float picture[4] = {0, 0, 0, 0};  // where the creative's picture went inside the slot
    };
    std::vector<BannerNote> bannerNotes_;
};

}  // namespace plexo::app
