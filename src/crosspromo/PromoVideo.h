#pragma once
// Turning a promo video link into one downloadable stream address. Everything
// here reads outside text (links from the catalogue, the video service's
// pages and replies), so every step answers "no" instead of throwing, and
// every input is size-capped before it is looked at.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plexo::crosspromo {

// The video service's hosts. The defaults are the real service; tests point
// them (and the request scheme) at a loopback server.
struct VideoHosts {
    std::string mainHost = "youtube.com";          // without its www label
    std::string wwwHost = "www.youtube.com";       // page and info requests go here
    std::string shortHost = "youtu.be";            // short links
    std::string apiHost = "youtube.googleapis.com";  // named in the info request
    // Scheme of the requests we send ("https"; "http" for a loopback fixture).
    std::string requestScheme = "https";
};

inline constexpr const char* kVideoUserAgent =
    "Mozilla/5.0 (Linux; Android 12) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/98.0.4758.87 Mobile Safari/537.36";
inline constexpr const char* kWatchQuerySuffix = "&gl=US&hl=en&has_verified=1&bpctr=9999999999";

// Outside text larger than these is refused before it is read.
inline constexpr std::size_t kMaxUrlBytes = 64 * 1024;
inline constexpr std::size_t kMaxQueryBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxPageBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxStreams = 1000;

using QueryMap = std::map<std::string, std::string>;

// Keys and values as they stand (not decoded). nullopt when a key occurs twice
// or the text is over kMaxQueryBytes: such a text is unusable.
std::optional<QueryMap> ParseQueryString(std::string_view s);

// Whether `url` is a page of the video service; `normalizedUrl` is then its
// canonical watch address ("https://" + mainHost + "/watch?v=" + id).
bool TryNormalizeYoutubeUrl(std::string_view url, std::string& normalizedUrl, const VideoHosts& hosts = {});

// The video id of a canonical watch address (empty when it is not one).
std::string VideoIdOf(std::string_view canonical, const VideoHosts& hosts = {});

// %XX sequences decoded once ('+' stays). Broken sequences stay as written.
std::string PercentDecode(std::string_view s);
// Every byte outside the unreserved set written as %XX (for ids put into a request).
std::string PercentEncode(std::string_view s);

// MD5 of the bytes, 32 lower-case hexadecimal digits.
std::string MD5Hash(std::string_view input);

// Whether the page says the video needs a signed-in viewer.
bool PageRequiresLogin(std::string_view page);
// The player data embedded in a watch page (empty when there is none).
std::string PlayerDataFromPage(std::string_view page);
// The player data of an info reply ("player_response", decoded once); nullopt
// when the reply has none or is unusable.
std::optional<std::string> PlayerDataFromInfo(std::string_view body);

struct ExtractionInfo {
    std::string Uri;
    bool RequiresDecryption = false;
    bool operator==(const ExtractionInfo&) const = default;
};

// The stream addresses of the player data; nullopt (with the reason in *why)
// when the data is not usable. `signatureQuery` is the key the last cipher
// entry used ("sig" or "signatures").
std::optional<std::vector<ExtractionInfo>> ExtractDownloadUrls(std::string_view playerData, std::string* why = nullptr,
                                                               std::string* signatureQuery = nullptr);

enum class VideoType { Mobile, Flash, Mp4, WebM, Unknown };

struct VideoInfo {
    int FormatCode = 0;
    VideoType Type = VideoType::Unknown;
    int Resolution = 0;
    std::string DownloadUrl;
};

// The known-format row of a code (type Unknown, resolution 0 when not known).
VideoInfo KnownFormat(int formatCode);
// One record per stream; nullopt when a stream has no numeric "itag".
std::optional<std::vector<VideoInfo>> GetVideoInfos(const std::vector<ExtractionInfo>& streams);
// The smallest MP4 video stream; nullopt when there is none.
std::optional<VideoInfo> ChooseStream(const std::vector<VideoInfo>& infos);

}  // namespace plexo::crosspromo
