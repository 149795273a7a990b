#pragma once
// The ad SDK in the window: each frame it reads AdPresentation, keeps the
// creatives decoding (libmpv into our GL context) at the SDK's timeline, tells
// the SDK when a creative cannot be shown, and lays out the overlay the
// renderer draws last. Taps go through Consume before the game sees them.
//
// Main thread, with the window's GL context current.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/ads/AdMedia.h"
#include "app/ads/AdOverlay.h"
#include "app/ads/AdSound.h"

namespace plexo::app {

class AdLayer {
public:
    AdLayer();
    ~AdLayer();

    // The device the ads' sound plays through (the game's; null or closed: silent).
    void SetSound(AudioDevice* device) { device_ = device; }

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
    // sound: how much was decoded, whether it plays).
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
    AdSound sound_;
    AudioDevice* device_ = nullptr;
    int64_t lastFrame_ = -1;  // the engine frame of the last Build
};

}  // namespace plexo::app
