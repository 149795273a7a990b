#pragma once
// The ad SDK in the window: each frame it reads AdPresentation, keeps the
// creatives decoding (libmpv into our GL context) at the SDK's timeline, tells
// the SDK when a creative cannot be shown, and lays out the overlay the
// renderer draws last. Taps go through Consume before the game sees them.
//
// Main thread, with the window's GL context current.
#include <map>
#include <memory>
#include <string>

#include "app/ads/AdMedia.h"
#include "app/ads/AdOverlay.h"

namespace plexo::app {

class AdLayer {
public:
    AdLayer();
    ~AdLayer();

    // mpv's audio goes through SDL's audio (our device) when it is open, else nowhere.
    void SetSound(bool deviceOpen) { sound_ = deviceOpen; }

    // True when the event is the ad layer's (see AdOverlay::Consume).
    bool Consume(const AppEvent& event) { return overlay_.Consume(event); }
    bool Modal() const { return overlay_.Modal(); }

    // Reads the SDK, advances the pictures, fills `out` (window pixels).
    // bottomBarTop: see AdScene.
    void Build(int width, int height, float bottomBarTop, UiDraw* out);
    // Before a picture is taken: waits (a few seconds at most) until every
    // creative shows the picture its timeline says, so a screenshot does not
    // depend on how fast the decoder was.
    void Settle();
    // The last frame, for a picture's notes (AdOverlay::DescribeJson plus the
    // decoder's audio output).
    std::string DescribeJson() const;
    const AdOverlay& Overlay() const { return overlay_; }

    // Releases every decoder and texture (while the GL context is still there).
    void Shutdown();

private:
    AdPicture Picture(const std::string& path) const;

    AdOverlay overlay_;
    AdMedia fullScreen_;
    std::string fullScreenKey_;   // which ad the decoder was opened for
    bool failedReported_ = false;  // FailToShow sent for the ad on screen
    std::map<std::string, std::unique_ptr<AdMedia>> bannerMedia_;
    bool sound_ = false;
    std::string audioOut_;
};

}  // namespace plexo::app
