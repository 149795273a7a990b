#pragma once
// IAB VAST (2.0 to 4.x) documents: the parts the ad SDK plays. Parsing is
// pure (no I/O); following wrappers and fetching media live in AdSource.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plexo::sdk::vast {

// Larger documents are refused before any parsing.
inline constexpr std::size_t kMaxDocumentBytes = 512 * 1024;
// Wrappers followed before the chain is refused.
inline constexpr int kMaxWrapperDepth = 5;

// VAST error codes we report through Error tracking ([ERRORCODE]).
enum ErrorCode {
    kXmlParsingError = 100,
    kSchemaValidationError = 101,
    kVersionNotSupported = 102,
    kWrapperError = 300,
    kWrapperTimeout = 301,
    kWrapperLimitReached = 302,
    kNoAdsAfterWrapper = 303,
    kLinearError = 400,
    kMediaNotFound = 401,
    kMediaTimeout = 402,
    kNoSupportedMedia = 403,
    kMediaDisplayProblem = 405,
    kNonLinearError = 500,
    kUndefinedError = 900,
};

struct Tracking {
    std::string event;  // start, firstQuartile, midpoint, thirdQuartile, complete, skip, close, closeLinear, creativeView...
    std::string url;
};

struct MediaFile {
    std::string url;
    std::string type;      // MIME type, e.g. video/mp4
    std::string delivery;  // progressive / streaming (empty: not given)
    int width = 0, height = 0, bitrate = 0;
};

struct Linear {
    double duration = 0;  // seconds
    // Seconds into the video from which it may be skipped (a percentage is
    // turned into seconds of the duration); none: not skippable.
    std::optional<double> skipOffset;
    std::vector<MediaFile> mediaFiles;
    std::vector<Tracking> tracking;
    std::string clickThrough;
    std::vector<std::string> clickTracking;
};

// A NonLinear or companion image (StaticResource).
struct StaticImage {
    std::string url;
    std::string creativeType;  // image/png, image/jpeg, ...
    int width = 0, height = 0;
    std::string clickThrough;
    std::vector<std::string> clickTracking;
    std::vector<Tracking> tracking;
    bool companion = false;
};

struct Pricing {
    std::string model;     // lower case: cpm, cpc, cpe, cpv
    std::string currency;  // ISO 4217, upper case
    double value = 0;
};

struct Ad {
    enum class Kind { InLine, Wrapper };
    Kind kind = Kind::InLine;
    std::string id;
    std::string adSystem;
    std::string adTitle;
    std::string vastAdTagUri;  // wrappers only
    std::vector<std::string> impressions;
    std::vector<std::string> errors;
    std::optional<Linear> linear;
    std::vector<StaticImage> images;  // non-linears first, then companions
    std::optional<Pricing> pricing;
    // Extension values: a child element's name -> its text, or an
    // Extension's type -> its text when it has no child elements.
    std::map<std::string, std::string> extensions;
    bool hasExtensions = false;
};

struct Document {
    std::string version;
    std::vector<Ad> ads;                      // in document order
    std::vector<std::string> errors;          // root-level Error (a no-fill answer may carry them)
    bool Empty() const { return ads.empty(); }
};

struct ParseError {
    int code = kXmlParsingError;
    std::string message;
};

// Parses `text`. On failure returns false with `error` filled. A document with
// no Ad is a success with Empty() true (the server's "no fill").
bool Parse(std::string_view text, Document& out, ParseError& error);

// "HH:MM:SS" or "HH:MM:SS.mmm" -> seconds.
std::optional<double> ParseClock(std::string_view text);

// The video that best fits a screen of `width` x `height` pixels: among
// progressive video/mp4 files, the largest that fits, else the smallest.
// Null (with `why`) when there is none.
const MediaFile* BestVideo(const Linear& linear, int width, int height, std::string* why = nullptr);

// Replaces [CACHEBUSTING], [TIMESTAMP] and the other given macros (name
// without brackets -> value, already URL-safe) in an address.
std::string ReplaceMacros(std::string url, const std::map<std::string, std::string>& values);

}  // namespace plexo::sdk::vast
