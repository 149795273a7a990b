/*
 * Turns one ad request into a playable creative, either from the built-in test network or from a
 * VAST server. TestNetworkAd answers at once from shipped files, while LoadVastAd starts a
 * VastChain that alternates Fetch and OnDocument until it meets an in-line ad. CreativeFromVast
 * then picks the media and merges the tracking, and FetchMedia makes the media local before done
 * receives the result. The chain object carries the state between HTTP callbacks: the ads parsed
 * so far, the addresses visited and the error addresses to report on failure.
 */
#include "platform/sdk/AdSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "platform/engine/Resources.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"

namespace plexo::sdk {

namespace {

const char* const kTestUnits[] = {
    "ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/2934735716",
    "ca-app-pub-3940256099942544/2014213617", "ca-app-pub-3940256099942544/8388050270",
    "ca-app-pub-3940256099942544/1033173712", "ca-app-pub-3940256099942544/4411468910",
    "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/1712485313",
    "ca-app-pub-3940256099942544/3419835294", "ca-app-pub-3940256099942544/5662855259",
    "ca-app-pub-3940256099942544/5354046379", "ca-app-pub-3940256099942544/6978759866",
};

AdError Error(int code, std::string message, std::string cause = {}) {
    AdError e;
    e.code = code;
    e.message = std::move(message);
    e.cause = std::move(cause);
    return e;
}

// Case-sensitive and exact, so "image/PNG" or a type with parameters is passed over when
// CreativeFromVast looks for an image.
bool IsImageType(const std::string& type) {
    return type == "image/png" || type == "image/jpeg" || type == "image/jpg" || type == "image/gif";
}

std::string FilePath(const std::string& url) {
    // file:///abs/path -> /abs/path (host part, if any, must be empty or localhost)
    std::string rest = url.substr(7);
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    return rest;
}

}  // namespace

bool IsTestAdUnit(const std::string& adUnitId) {
    return std::find(std::begin(kTestUnits), std::end(kTestUnits), adUnitId) != std::end(kTestUnits);
}

AdValue TestNetworkPrice(AdFormat format) {
    // CPM in USD: one impression pays CPM / 1000.
    double cpm = 0.5;
    switch (format) {
        case AdFormat::Banner: cpm = 0.50; break;
        case AdFormat::Interstitial: cpm = 8.00; break;
        case AdFormat::Rewarded: cpm = 12.00; break;
        case AdFormat::RewardedInterstitial: cpm = 10.00; break;
        case AdFormat::AppOpen: cpm = 6.00; break;
    }
    // The amount is in micros of a dollar for one impression: CPM / 1000 * 1,000,000, which is CPM
    // * 1000. An interstitial at 8.00 gives 8000 micros, or $0.008.
    return {static_cast<std::int64_t>(std::llround(cpm * 1000.0)), "USD", AdValuePrecision::PublisherProvided};
}

std::string TestCreativeDir() { return (std::filesystem::path(engine::Resources::Root()) / "Ads").string(); }

// Fills either creative or error, never both. ownsMedia keeps its default of false because
// mediaPath names a shipped file, not a cached download that goes away with the ad.
AdSourceResult TestNetworkAd(const AdSourceRequest& r) {
    AdSourceResult result;
    AdCreative c;
    std::filesystem::path dir = TestCreativeDir();
    c.label = "Test Ad";
    c.clickThrough = "https://developers.google.com/admob";
    c.price = TestNetworkPrice(r.format);
    c.response.mediationAdapterClassName = "PlexoTestNetworkAdapter";
    c.response.responseId = "test-" + std::string(ToString(r.format));
    c.response.source = "test network";
    c.response.responseExtras = std::map<std::string, std::string>{
        {"mediation_group_name", "Test Group"},
        {"mediation_ab_test_name", "Test AB"},
        {"mediation_ab_test_variant", "A"},
    };
    std::string file;
    switch (r.format) {
        case AdFormat::Banner:
            c.kind = AdCreative::Kind::Image;
            file = r.bannerKind == AdSize::Kind::MediumRectangle ? "test_mrec_300x250.png" : "test_banner_320x50.png";
            // A banner takes the requested size, whatever the size of the chosen picture; the
            // full-screen formats below use the fixed size of their card.
            c.width = r.bannerWidth;
            c.height = r.bannerHeight;
            break;
        case AdFormat::AppOpen:
            c.kind = AdCreative::Kind::Image;
            file = "test_card_360x640.png";
            c.width = 360, c.height = 640;
            c.duration = 5;
            // Zero is a real offset and differs from an unset skipOffset, which is what the two
            // rewarded formats keep below.
            c.skipOffset = 0;
            break;
        case AdFormat::Interstitial:
        case AdFormat::Rewarded:
        case AdFormat::RewardedInterstitial:
            c.kind = AdCreative::Kind::Video;
            file = "test_card_360x640.mp4";
            c.width = 360, c.height = 640;
            c.duration = 10;  // the length of the shipped clip
            if (r.format == AdFormat::Interstitial) c.skipOffset = 5;
            break;
    }
    c.mediaPath = (dir / file).string();
    std::error_code ec;
    // The error_code overload returns false on a file system error instead of throwing, so an
    // unreadable path is reported as missing media too.
    if (!std::filesystem::is_regular_file(c.mediaPath, ec)) {
        result.error = Error(AdError::MediaError, "The test ad's media is missing: " + c.mediaPath);
        return result;
    }
    result.creative = std::move(c);
    return result;
}

// Works only on parsed data and does no I/O, so mediaPath still holds the remote address on
// return. The wrappers must come outermost first, since the merging of extensions and the choice
// of price depend on that order. On failure it sets both the load error and the VAST error code in
// result.
bool CreativeFromVast(const vast::Ad& ad, const std::vector<const vast::Ad*>& wrappers, const AdSourceRequest& r,
                      AdCreative& c, AdSourceResult& result, const vast::MediaFile** videoOut,
                      const vast::StaticImage** imageOut) {
    const vast::MediaFile* video = nullptr;
    const vast::StaticImage* image = nullptr;
    std::string why;
    if (r.format == AdFormat::Banner) {
        // The image whose shape is nearest the banner's.
        double want = r.bannerHeight > 0 ? static_cast<double>(r.bannerWidth) / r.bannerHeight : 6.4;
        double best = 1e300;
        for (const vast::StaticImage& img : ad.images) {
            if (!IsImageType(img.creativeType) || img.width <= 0 || img.height <= 0) continue;
            // Distance between shapes is the absolute log of their ratio, so twice as wide and
            // half as wide count as equally far. For a 320x50 banner (6.4), a 728x90 image (8.09)
            // scores about 0.23 and a 300x250 one (1.2) about 1.67, so the first wins. The size
            // check above keeps zero out of the division and the log.
            double d = std::fabs(std::log(static_cast<double>(img.width) / img.height / want));
            if (d < best) best = d, image = &img;
        }
        if (!image) {
            result.error = Error(AdError::MediaError, "The ad has no banner image (NonLinear or companion StaticResource)");
            result.vastError = vast::kNonLinearError;
            return false;
        }
    } else {
        // Full-screen formats prefer a video and look at images only when none was chosen.
        // BestVideo can leave its reason in why, which becomes the error message if there is no
        // image either.
        if (ad.linear) video = vast::BestVideo(*ad.linear, r.screenWidth, r.screenHeight, &why);
        if (!video) {
            // Starting at -1 lets an image with no stated size (area 0) still be chosen when
            // nothing larger exists. Equal areas keep the earlier image, and the widening to long
            // long keeps the product from overflowing int.
            long long bestArea = -1;
            for (const vast::StaticImage& img : ad.images)
                if (IsImageType(img.creativeType) && static_cast<long long>(img.width) * img.height > bestArea)
                    bestArea = static_cast<long long>(img.width) * img.height, image = &img;
        }
        if (!video && !image) {
            result.error = Error(AdError::MediaError,
                                 why.empty() ? "The ad has no playable video or image" : why);
            result.vastError = vast::kNoSupportedMedia;
            return false;
        }
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // durations.
        if (video && !(ad.linear->duration > 0)) {
            result.error = Error(AdError::InvalidResponse, "The ad's video has no valid Duration");
            result.vastError = vast::kSchemaValidationError;
            return false;
        }
    }
    // Same order as the wrappers with the in-line ad last, so later loops visit the outermost
    // wrapper first.
    std::vector<const vast::Ad*> chain = wrappers;
    chain.push_back(&ad);
    for (const vast::Ad* a : chain) {
        auto& impressions = c.tracking["impression"];
        impressions.insert(impressions.end(), a->impressions.begin(), a->impressions.end());
        auto& errors = c.tracking["error"];
        errors.insert(errors.end(), a->errors.begin(), a->errors.end());
        // A wrapper's video tracking applies to the final video.
        if (a->linear && (video || a != &ad)) {
            for (const vast::Tracking& t : a->linear->tracking) c.tracking[t.event].push_back(t.url);
            auto& clicks = c.tracking["click"];
            clicks.insert(clicks.end(), a->linear->clickTracking.begin(), a->linear->clickTracking.end());
        }
    }
    if (video) {
        c.kind = AdCreative::Kind::Video;
        c.mediaPath = video->url;
        c.width = video->width;
        c.height = video->height;
        c.duration = ad.linear->duration;
        c.skipOffset = ad.linear->skipOffset;
        c.clickThrough = ad.linear->clickThrough;
    } else {
        c.kind = AdCreative::Kind::Image;
        c.mediaPath = image->url;
        c.width = image->width;
        c.height = image->height;
        c.duration = r.format == AdFormat::Banner ? 0 : 5;
        // Only these two formats get an offset of 0 for an image; for banners and rewarded formats
        // skipOffset stays unset.
        if (r.format == AdFormat::Interstitial || r.format == AdFormat::AppOpen) c.skipOffset = 0;
        c.clickThrough = image->clickThrough;
        for (const vast::Tracking& t : image->tracking) c.tracking[t.event].push_back(t.url);
        auto& clicks = c.tracking["click"];
        clicks.insert(clicks.end(), image->clickTracking.begin(), image->clickTracking.end());
    }
    c.label = ad.adTitle.empty() ? "Ad" : ad.adTitle;
    c.response.mediationAdapterClassName = ad.adSystem.empty() ? "VAST" : ad.adSystem;
    c.response.responseId = ad.id;
    std::map<std::string, std::string> extras;
    // Kept apart from extras.empty() so that an ad with an extensions element but no entries
    // yields an empty map rather than an absent one.
    bool anyExtras = false;
    for (const vast::Ad* a : chain) {
        if (!a->hasExtensions) continue;
        anyExtras = true;
        for (const auto& [k, v] : a->extensions) extras[k] = v;  // the in-line ad (last) wins
    }
    if (anyExtras) c.response.responseExtras = std::move(extras);
    // The in-line ad's price has priority, then that of the outermost wrapper that has one. The
    // model is checked after this choice, so a chosen price with a model other than "cpm" leaves
    // c.price unset.
    const vast::Pricing* pricing = ad.pricing ? &*ad.pricing : nullptr;
    for (const vast::Ad* a : wrappers)
        if (!pricing && a->pricing) pricing = &*a->pricing;
    // A CPM of 2.5 is 0.0025 per impression, stored as 2500 micros in the currency the ad names.
    if (pricing && pricing->model == "cpm")
        c.price = AdValue{static_cast<std::int64_t>(std::llround(pricing->value / 1000.0 * 1e6)), pricing->currency,
                          AdValuePrecision::Precise};
    // Callers may pass null for either output. At most one of the two pointers is non-null, and
    // image points into ad.images, so it must not outlive ad.
    if (videoOut) *videoOut = video;
    if (imageOut) *imageOut = image;
    return true;
}

namespace {

// Shared by all chains in the process and atomic, so that two downloads finishing together still
// get different file names.
std::atomic<unsigned> g_cacheCounter{0};

// One request's walk down its wrapper chain, on the HTTP worker thread.
struct VastChain : std::enable_shared_from_this<VastChain> {
    AdSourceRequest request;
    std::function<void(AdSourceResult)> done;
    // Set once from the first address. It lets wrappers and media use file addresses only when the
    // chain itself began with one, so a document fetched over HTTP cannot point at local files.
    bool fromFile = false;
    std::set<std::string> visited;
    std::vector<vast::Ad> ads;  // wrappers, then the in-line ad
    // Grows as each document is parsed, so a failure at a later step also reaches the error
    // trackers of the wrappers already passed.
    std::vector<std::string> errorUrls;

    void Fail(AdError error, int vastError) {
        AdSourceResult r;
        r.error = std::move(error);
        r.vastError = vastError;
        r.errorUrls = errorUrls;
        done(std::move(r));
    }

    // On refusal, why gets a phrase that Fetch completes into a sentence; the address is cut to
    // 120 characters to keep the message short.
    bool AddressAllowed(const std::string& url, std::string& why) const {
        std::string scheme = net::UrlScheme(url);
        if (scheme == "http" || scheme == "https") return true;
        if (scheme == "file" && fromFile) return true;
        why = "unsupported address \"" + url.substr(0, 120) + "\"";
        return false;
    }

    void Fetch(const std::string& url, int depth) {
        std::string why;
        // At depth 0 the address came from the caller, hence InvalidRequest and no VAST code.
        // Deeper down it came from a wrapper, so the response is at fault and the wrapper error
        // code goes with it.
        if (!AddressAllowed(url, why))
            return Fail(Error(depth == 0 ? AdError::InvalidRequest : AdError::InvalidResponse,
                              "The ad request has an " + why),
                        depth == 0 ? 0 : vast::kWrapperError);
        if (net::UrlScheme(url) != "file" && !net::Reachability::IsInternetReachable())
            return Fail(Error(AdError::NetworkError, "No network connection"), depth == 0 ? 0 : vast::kWrapperError);
        // Recorded before the request goes out, so a wrapper that points back to its own address
        // is caught as well.
        visited.insert(url);
        net::HttpRequest req;
        req.url = url;
        req.connectTimeoutMs = 3000;
        req.totalTimeoutMs = 8000;
        req.maxBytes = vast::kMaxDocumentBytes;
        req.maxRedirects = 3;
        req.allowFile = net::UrlScheme(url) == "file";
        req.headers.push_back({"Accept", "application/xml, text/xml"});
        // LoadVastAd drops its pointer when it returns; this captured one keeps the chain alive
        // until the callback has run.
        auto self = shared_from_this();
        net::HttpClient::Shared().Get(std::move(req), [self, url, depth](net::HttpResponse resp) {
            self->OnDocument(resp, url, depth);
        });
    }

    void OnDocument(const net::HttpResponse& resp, const std::string& url, int depth) {
        int wrapperCode = depth == 0 ? 0 : vast::kWrapperTimeout;
        if (!resp.completed) {
            // The size limit is recognised only by words in the client's error text, so changing
            // those messages would turn this case into a plain network error.
            bool tooBig = resp.error.find("size") != std::string::npos || resp.error.find("large") != std::string::npos;
            if (tooBig)
                return Fail(Error(AdError::InvalidResponse, "The ad response is too large", resp.error),
                            vast::kXmlParsingError);
            return Fail(Error(AdError::NetworkError, "The ad server could not be reached", resp.error), wrapperCode);
        }
        // A 204 answer has no body, so it has to be handled before parsing, where an empty text
        // would have to be judged as XML.
        if (resp.status == 204) return Fail(Error(AdError::NoFill, "No fill"), depth == 0 ? 0 : vast::kNoAdsAfterWrapper);
        if (!resp.Ok())
            return Fail(Error(AdError::NetworkError, "The ad server answered HTTP " + std::to_string(resp.status)),
                        depth == 0 ? 0 : vast::kWrapperError);
        vast::Document doc;
        vast::ParseError perr;
        if (!vast::Parse(resp.body, doc, perr)) return Fail(Error(AdError::InvalidResponse, perr.message), perr.code);
        if (doc.Empty()) {
            errorUrls.insert(errorUrls.end(), doc.errors.begin(), doc.errors.end());
            return Fail(Error(AdError::NoFill, "No fill"), depth == 0 ? 0 : vast::kNoAdsAfterWrapper);
        }
        // Only the first ad of a document is used; any others in it are ignored.
        vast::Ad ad = doc.ads.front();
        errorUrls.insert(errorUrls.end(), ad.errors.begin(), ad.errors.end());
        if (ad.kind == vast::Ad::Kind::Wrapper) {
            if (ad.vastAdTagUri.empty())
                return Fail(Error(AdError::InvalidResponse, "A VAST wrapper has no VASTAdTagURI"), vast::kWrapperError);
            // depth counts the wrappers already followed. With a limit of N, the Nth wrapper is
            // seen at depth N - 1 and passes, while one more is refused.
            if (depth + 1 > vast::kMaxWrapperDepth)
                return Fail(Error(AdError::InvalidResponse, "Too many VAST wrappers (at most " +
                                                                std::to_string(vast::kMaxWrapperDepth) + ")"),
                            vast::kWrapperLimitReached);
            if (visited.count(ad.vastAdTagUri))
                return Fail(Error(AdError::InvalidResponse, "The VAST wrappers loop back to an address already visited"),
                            vast::kWrapperError);
            ads.push_back(std::move(ad));
            // The address is read from ads.back() because ad has just been moved from. Fetch
            // copies it into its callback, so later growth of ads cannot leave that callback with
            // a dangling reference.
            return Fetch(ads.back().vastAdTagUri, depth + 1);
        }
        (void)url;
        ads.push_back(std::move(ad));
        // These pointers are taken after the last push_back; taken earlier, they could dangle when
        // the vector reallocates.
        std::vector<const vast::Ad*> wrappers;
        for (std::size_t i = 0; i + 1 < ads.size(); ++i) wrappers.push_back(&ads[i]);
        AdSourceResult result;
        AdCreative creative;
        if (!CreativeFromVast(ads.back(), wrappers, request, creative, result, nullptr, nullptr)) {
            result.errorUrls = errorUrls;
            return done(std::move(result));
        }
        creative.response.source = visited.empty() ? std::string() : *visited.begin();
        FetchMedia(std::move(creative));
    }

    // Replaces a remote mediaPath with a local one. A file address is used in place and not owned,
    // while an HTTP download of at most 8 MiB is written to cacheDir and marked as owned.
    void FetchMedia(AdCreative creative) {
        std::string scheme = net::UrlScheme(creative.mediaPath);
        if (scheme == "file" && fromFile) {
            creative.mediaPath = FilePath(creative.mediaPath);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(creative.mediaPath, ec))
                return Fail(Error(AdError::MediaError, "The ad's media file is missing"), vast::kMediaNotFound);
            return Done(std::move(creative));
        }
        if (scheme != "http" && scheme != "https")
            return Fail(Error(AdError::MediaError, "The ad's media has an unsupported address"), vast::kNoSupportedMedia);
        net::HttpRequest req;
        req.url = creative.mediaPath;
        req.connectTimeoutMs = 5000;
        req.totalTimeoutMs = 30000;
        req.maxBytes = 8u << 20;
        req.maxRedirects = 3;
        auto self = shared_from_this();
        // Held through a pointer so the callback, whose captures are const, can still change the
        // creative and move it out at the end.
        auto holder = std::make_shared<AdCreative>(std::move(creative));
        net::HttpClient::Shared().Get(std::move(req), [self, holder](net::HttpResponse resp) {
            if (!resp.completed)
                return self->Fail(Error(AdError::MediaError, "The ad's media could not be fetched", resp.error),
                                  vast::kMediaTimeout);
            if (!resp.Ok() || resp.body.empty())
                return self->Fail(Error(AdError::MediaError, "The ad's media could not be fetched (HTTP " +
                                                                 std::to_string(resp.status) + ")"),
                                  vast::kMediaNotFound);
            std::error_code ec;
            // The result is not checked here: if the directory is absent, the stream below fails
            // to open and the write check reports it.
            std::filesystem::create_directories(self->request.cacheDir, ec);
            const char* ext = holder->kind == AdCreative::Kind::Video ? ".mp4" : ".img";
            // The counter separates files within one run, even for the same address; the address
            // hash, cut to at most six digits, follows it. The first video is named like
            // "ad-1-123456.mp4".
            std::filesystem::path file = std::filesystem::path(self->request.cacheDir) /
                                         ("ad-" + std::to_string(++g_cacheCounter) + "-" +
                                          std::to_string(std::hash<std::string>{}(holder->mediaPath) % 1000000) + ext);
            {
                std::ofstream out(file, std::ios::binary | std::ios::trunc);
                out.write(resp.body.data(), static_cast<std::streamsize>(resp.body.size()));
                if (!out) {
                    out.close();
                    std::filesystem::remove(file, ec);
                    return self->Fail(Error(AdError::MediaError, "The ad's media could not be cached"),
                                      vast::kUndefinedError);
                }
            }
            holder->mediaPath = file.string();
            // Set only once the file is written, so the failure paths above never hand over a file
            // to be removed.
            holder->ownsMedia = true;
            self->Done(std::move(*holder));
        });
    }

    void Done(AdCreative creative) {
        AdSourceResult r;
        r.creative = std::move(creative);
        done(std::move(r));
    }
};

}  // namespace

// The chain must already be owned by a shared_ptr when Fetch runs, because Fetch calls
// shared_from_this. A refused address or a missing connection calls done before this function
// returns.
void LoadVastAd(const std::string& url, const AdSourceRequest& request, std::function<void(AdSourceResult)> done) {
    auto chain = std::make_shared<VastChain>();
    chain->request = request;
    chain->done = std::move(done);
    chain->fromFile = net::UrlScheme(url) == "file";
    chain->Fetch(url, 0);
}

}  // namespace plexo::sdk
