/*
 * Turns the ad SDK's state into decoded pictures, sound and a draw list. Build takes the current
 * ad, banners and consent form, opens or closes decoders to match, draws their newest pictures
 * into textures, then has the overlay lay out the scene, which asks back for textures by path. The
 * full-screen ad has one decoder and one sound, while banner pictures have a decoder per path.
 * Settle works on what Build opened, so it follows a Build.
 */
#include "app/ads/AdLayer.h"

#include <cstdio>
#include <set>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AdPresentation.h"
#include "platform/sdk/Sdk.h"

namespace plexo::app {
namespace {

// Holds no time, so it stays equal while an ad is up. The same creative shown again has an equal
// key too: it restarts because Build clears the stored key when there is no ad.
std::string KeyOf(const sdk::AdOnScreen& ad) {
    return ad.adUnitId + "|" + ad.mediaPath + "|" + sdk::ToString(ad.format);
}

}  // namespace

AdLayer::AdLayer() = default;
AdLayer::~AdLayer() = default;

// Called back by the overlay during Build. Texture() is 0 until the first picture, and the empty
// result then makes the overlay draw its spinner or the bare banner slot.
AdPicture AdLayer::Picture(const std::string& path) const {
    const AdMedia* m = nullptr;
    if (fullScreen_.IsOpen() && fullScreen_.Path() == path) m = &fullScreen_;
    else if (auto it = bannerMedia_.find(path); it != bannerMedia_.end()) m = it->second.get();
    if (!m || !m->Texture()) return {};
    return {m->Texture(), m->Width(), m->Height(), m->TopRowFirst()};
}

void AdLayer::Build(int width, int height, float bottomBarTop, UiDraw* out) {
    // The overlay only appends, so the last frame's items must go here.
    out->items.clear();
    AdScene scene;
    scene.bottomBarTop = bottomBarTop;
    // Before the game has set the SDK up there is nothing to draw (and
    // asking would make it set up a service of its own).
    if (sdk::Sdk::HasAds()) {
        scene.ad = sdk::AdPresentation::Current();
        scene.banners = sdk::AdPresentation::Banners();
        scene.consent = sdk::AdPresentation::ConsentForm();
    }

    if (scene.ad) {
        const sdk::AdOnScreen& ad = *scene.ad;
        const std::string key = KeyOf(ad);
        // A new ad (another one, or the same creative shown again) starts its
        // decoder from the beginning.
        if (key != fullScreenKey_ || !fullScreen_.IsOpen()) {
            fullScreenKey_ = key;
            failedReported_ = false;
            AdMedia::Options mo;
            mo.image = ad.kind == sdk::AdOnScreen::Kind::Image;
            std::string why;
            if (!fullScreen_.Open(ad.mediaPath, mo, &why)) {
                fullScreen_.Close();
                failedReported_ = true;
                engine::Log::Warning("Ad not shown: " + why);
                sdk::AdPresentation::FailToShow(why);
                // The pointer taken before the report is not used after it; the SDK is asked again
                // what is on screen.
                scene.ad = sdk::AdPresentation::Current();
            } else if (!mo.image) {
                sound_.Open(ad.mediaPath, device_);
            }
        }
    }
    // A frame drawn twice (again after Settle, for a picture) is still one
    // step of the timeline: the second look must not read as a standstill.
    const int64_t frame = engine::Time::frameCount();
    const bool newFrame = frame != lastFrame_;
    lastFrame_ = frame;
    if (scene.ad && fullScreen_.IsOpen()) {
        if (newFrame) fullScreen_.Sync(scene.ad->elapsed);
        fullScreen_.Render();
        if (newFrame) sound_.Sync(scene.ad->elapsed);
        if (auto failure = fullScreen_.Failure(); failure && !failedReported_) {
            // A creative that does not decode closes with a failed-to-show
            // error; the game carries on as after any failed show.
            failedReported_ = true;
            engine::Log::Warning("Ad not shown: " + *failure);
            // Failure() returned a copy, so its text is still there for the report after Close.
            fullScreen_.Close();
            sound_.Close();
            sdk::AdPresentation::FailToShow(*failure);
            scene.ad = sdk::AdPresentation::Current();
        }
    }
    if (!scene.ad && fullScreen_.IsOpen()) fullScreen_.Close();
    if (!scene.ad || !fullScreen_.IsOpen()) sound_.Close();
    if (!scene.ad) fullScreenKey_.clear();

    std::set<std::string> shown;
    for (const sdk::BannerOnScreen& b : scene.banners) {
        if (b.imagePath.empty()) continue;
        shown.insert(b.imagePath);
        // Banners with the same picture path share one decoder.
        auto& media = bannerMedia_[b.imagePath];
        if (!media) {
            media = std::make_unique<AdMedia>();
            AdMedia::Options mo;
            mo.image = true;
            std::string why;
            // The entry stays in the map after a failure, so the file is not opened again each
            // frame while its banner is up.
            if (!media->Open(b.imagePath, mo, &why)) engine::Log::Warning("Banner picture not shown: " + why);
        }
        // A still has no timeline; Sync is needed here for mpv's events and the first-picture
        // timeout.
        media->Sync(0);
        media->Render();
        if (auto failure = media->Failure(); failure && media->IsOpen()) {
            engine::Log::Warning("Banner picture not shown: " + *failure);
            media->Close();
        }
    }
    for (auto it = bannerMedia_.begin(); it != bannerMedia_.end();) {
        if (!shown.count(it->first)) it = bannerMedia_.erase(it);
        else ++it;
    }

    overlay_.Build(scene, width, height, [this](const std::string& p) { return Picture(p); }, out);
}

void AdLayer::Settle() {
    if (const sdk::AdOnScreen* ad = sdk::Sdk::HasAds() ? sdk::AdPresentation::Current() : nullptr;
        ad && fullScreen_.IsOpen())
        fullScreen_.Settle(ad->elapsed, 3.0);
    for (auto& [path, media] : bannerMedia_)
        if (media->IsOpen() && !media->HasFrame()) {
            // The Render after it also frees the still's decoder once the texture holds the
            // picture.
            media->Settle(0, 2.0);
            media->Render();
        }
}

std::string AdLayer::DescribeJson() const {
    std::string s = overlay_.DescribeJson();
    // Drops the overlay's closing brace so that "sound" becomes one more member; the format below
    // ends with two braces to close both objects.
    s.pop_back();
    char buf[128];
    std::snprintf(buf, sizeof buf, ",\"sound\":{\"decodedSeconds\":%.2f,\"playing\":%s}}", sound_.DecodedSeconds(),
                  sound_.Playing() ? "true" : "false");
    return s + buf;
}

void AdLayer::Shutdown() {
    sound_.Close();
    fullScreen_.Close();
    fullScreenKey_.clear();
    bannerMedia_.clear();
}

}  // namespace plexo::app
