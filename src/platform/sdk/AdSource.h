#pragma once
// Where ads come from: a VAST server (the ad unit's request template in stored
// settings) or the built-in test network. A source turns one request into a
// creative the SDK can play, or a load error.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/MobileAds.h"
#include "platform/sdk/Vast.h"

namespace plexo::sdk {

struct AdCreative {
    enum class Kind { Video, Image };
    Kind kind = Kind::Video;
    std::string mediaPath;     // local file
    bool ownsMedia = false;    // a cached download, removed with the ad
    int width = 0, height = 0;
    double duration = 0;
    std::optional<double> skipOffset;
    std::string label;
    std::string clickThrough;
    std::optional<AdValue> price;
    ResponseInfo response;
    // Event name -> addresses; "impression", "error", "click" and the VAST
    // tracking events (start, firstQuartile, ..., skip, close, closeLinear).
    std::map<std::string, std::vector<std::string>> tracking;
};

struct AdSourceRequest {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    AdRequest request;
    bool personalized = true;
    int screenWidth = 1080, screenHeight = 1920;
    int bannerWidth = 0, bannerHeight = 0;  // pixels, banners only
    AdSize::Kind bannerKind = AdSize::Kind::Standard;
    std::string cacheDir;  // where downloaded media is kept
};

struct AdSourceResult {
    std::optional<AdCreative> creative;
    AdError error;
    // Error tracking of the chain so far, fired with `vastError` on failure.
    std::vector<std::string> errorUrls;
    int vastError = 0;
};

// The sample ad-unit ids that always fill from the test network.
bool IsTestAdUnit(const std::string& adUnitId);
// The test network's price of one impression, in micros of USD, per format.
AdValue TestNetworkPrice(AdFormat format);
// Where the shipped test creatives are: "<assets>/Ads" (see scripts/make-test-ads).
std::string TestCreativeDir();
// A creative of the test network for this request (no I/O beyond checking the
// shipped files exist).
AdSourceResult TestNetworkAd(const AdSourceRequest& request);

// Fetches the VAST document at `url` (macros already replaced), follows its
// wrappers, picks the media and caches it. `done` runs on the HTTP worker
// thread (or at once for a refused address).
void LoadVastAd(const std::string& url, const AdSourceRequest& request, std::function<void(AdSourceResult)> done);

// Builds a creative from a parsed in-line ad and the tracking of the wrappers
// above it (exposed for tests). False with `result.error` on failure.
bool CreativeFromVast(const vast::Ad& ad, const std::vector<const vast::Ad*>& wrappers,
                      const AdSourceRequest& request, AdCreative& out, AdSourceResult& result,
                      const vast::MediaFile** video, const vast::StaticImage** image);

}  // namespace plexo::sdk
