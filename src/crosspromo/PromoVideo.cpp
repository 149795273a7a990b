/*
 * Turns a video address, page or info reply into a list of stream addresses and picks one to play.
 * TryNormalizeYoutubeUrl brings the address into one canonical form from which VideoIdOf takes the
 * id. Player data comes out of a page or an info body, ExtractDownloadUrls reads the stream
 * addresses from it, GetVideoInfos adds type and resolution, and ChooseStream selects. Input sizes
 * are checked before pages, player data and queries are parsed, and most steps report failure by
 * an empty result. Nothing here downloads or decrypts; a stream that needs decryption is only
 * marked.
 */
#include "crosspromo/PromoVideo.h"

#include <openssl/evp.h>
#include <re2/re2.h>

#include <algorithm>
#include <charconv>

#include "platform/json/Document.h"

namespace plexo::crosspromo {

namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without moving forward, and the loop would
    // never end.
    if (from.empty()) return;
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        // The replacement goes to a separate string and is not searched again, so it may contain
        // the pattern itself.
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of an address (no query, no fragment): after "scheme://authority",
// or from the first '/' of a text without a scheme.
std::string PathOf(std::string_view url) {
    std::size_t start = 0;
    if (auto sep = url.find("://"); sep != std::string_view::npos) start = sep + 3;
    std::size_t slash = url.find('/', start);
    if (slash == std::string_view::npos) return "/";
    std::size_t end = url.find_first_of("?#", slash);
    return std::string(url.substr(slash, end == std::string_view::npos ? std::string_view::npos : end - slash));
}

const RE2& LoginPattern() {
    // Static, so the pattern is compiled once, on first use. Either kind of quote is accepted
    // around the key and the value.
    static const RE2 re(R"re(["']status["']\s*:\s*["']LOGIN_REQUIRED)re");
    return re;
}

const RE2& PlayerPattern() {
    // The lazy match ends at the first closing brace followed by a semicolon, with blanks allowed
    // between. The dot does not match a newline, so the object must lie on one line.
    static const RE2 re(R"re(ytInitialPlayerResponse\s*=\s*({.+?})\s*;)re");
    return re;
}

// On false, out keeps its old value.
bool TextMember(const nlohmann::json& element, const char* key, std::string& out) {
    if (!element.is_object()) return false;
    auto it = element.find(key);
    if (it == element.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Returns false so that a bool function can fail in one statement. Functions that return an
// optional use it with the comma operator and yield nullopt instead.
bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// Decoded twice, with "ratebypass=yes" added when its query lacks the key.
bool FinishAddress(std::string address, std::vector<ExtractionInfo>& out, bool requiresDecryption, std::string* why) {
    // Two passes undo nested encoding: "%2526" becomes "%26" and then "&". The query is parsed
    // after that, so separators revealed by decoding count as separators.
    address = PercentDecode(PercentDecode(address));
    auto query = ParseQueryString(address);
    if (!query) return Fail(why, "stream address with a repeated query key");
    if (!query->count("ratebypass")) address += "&ratebypass=yes";
    out.push_back({std::move(address), requiresDecryption});
    return true;
}

}  // namespace

// Splits at '&' and at the first '=' of each piece, and leaves the values encoded: "a=1&b&s=x=y"
// gives a as "1", b as an empty text and s as "x=y". An oversized text or a repeated key gives
// nullopt. An empty piece counts as an empty key, so an empty text gives one entry, not none.
std::optional<QueryMap> ParseQueryString(std::string_view s) {
    if (s.size() > kMaxQueryBytes) return std::nullopt;
    // Only a text that begins with "http" is cut at its first question mark; any other text is
    // taken as a query from its first character.
    if (s.starts_with("http")) {
        if (auto q = s.find('?'); q != std::string_view::npos) s = s.substr(q + 1);
    }
    QueryMap out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t amp = s.find('&', pos);
        std::string_view piece = s.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        std::size_t eq = piece.find('=');
        std::string key(piece.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : std::string(piece.substr(eq + 1));
        if (!out.emplace(std::move(key), std::move(value)).second) return std::nullopt;
        if (amp == std::string_view::npos) break;
        // A trailing '&' puts pos at the end of the text, where find and substr are still valid,
        // so the last piece is empty.
        pos = amp + 1;
    }
    return out;
}

bool TryNormalizeYoutubeUrl(std::string_view url, std::string& normalizedUrl, const VideoHosts& hosts) {
    // Cleared first, so every failure leaves an empty result. For the same reason url must not be
    // a view of normalizedUrl's own text.
    normalizedUrl.clear();
    if (url.size() > kMaxUrlBytes || hosts.mainHost.empty()) return false;
    std::string text(Trim(url));
    ReplaceAll(text, hosts.shortHost + "/", hosts.mainHost + "/watch?v=");
    std::string serviceName = hosts.mainHost.substr(0, hosts.mainHost.find('.'));
    ReplaceAll(text, "www." + serviceName, serviceName);
    ReplaceAll(text, hosts.mainHost + "/embed/", hosts.mainHost + "/watch?v=");
    if (text.find("/v/") != std::string::npos) {
        std::string path = PathOf(text);
        ReplaceAll(path, "/v/", "/watch?v=");
        text = "https://" + hosts.mainHost + path;
    }
    // Some addresses carry the parameters after '#'; the query parser looks for '?'.
    ReplaceAll(text, "/watch#", "/watch?");
    auto query = ParseQueryString(text);
    if (!query) return false;
    auto v = query->find("v");
    if (v == query->end()) return false;
    // Only the id is kept, so addresses that differ in other parameters end up with the same text.
    normalizedUrl = "https://" + hosts.mainHost + "/watch?v=" + v->second;
    return true;
}

std::string VideoIdOf(std::string_view canonical, const VideoHosts& hosts) {
    std::string prefix = "https://" + hosts.mainHost + "/watch?v=";
    // Expects the exact form built by TryNormalizeYoutubeUrl with the same hosts; anything else
    // gives an empty id.
    if (!canonical.starts_with(prefix)) return {};
    return std::string(canonical.substr(prefix.size()));
}

// A percent sign without two hex digits after it is copied unchanged, and '+' is not turned into a
// space. "%4A" gives 4 * 16 + 10 = 74, the letter J.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Skips the two digits; the loop's own step moves past the percent sign.
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::string PercentEncode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so the shift below gives an index from 0 to 15 for bytes above 127 as well. A
    // space is 32 and becomes "%20"; non-ASCII text is encoded byte by byte.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string MD5Hash(std::string_view input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(input.data(), input.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Two lowercase hex digits per byte, high half first, so a 16-byte digest gives 32 characters.
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

bool PageRequiresLogin(std::string_view page) {
    // False therefore also covers a page too large to be searched, not just one that asks for no
    // login.
    if (page.size() > kMaxPageBytes) return false;
    return RE2::PartialMatch(re2::StringPiece(page.data(), page.size()), LoginPattern());
}

std::string PlayerDataFromPage(std::string_view page) {
    if (page.size() > kMaxPageBytes) return {};
    re2::StringPiece capture;
    if (!RE2::PartialMatch(re2::StringPiece(page.data(), page.size()), PlayerPattern(), &capture)) return {};
    // The capture points into the page, so its text is copied before it is returned.
    return std::string(capture.data(), capture.size());
}

std::optional<std::string> PlayerDataFromInfo(std::string_view body) {
    auto query = ParseQueryString(body);
    if (!query) return std::nullopt;
    auto it = query->find("player_response");
    if (it == query->end()) return std::nullopt;
    // Decoded only after the split; decoding the body first would let separators inside the value
    // break it apart.
    return PercentDecode(it->second);
}

// Works on the whole set: one unusable stream fails the call, and there is no partial list. On
// failure why receives the reason when the caller gave a pointer.
std::optional<std::vector<ExtractionInfo>> ExtractDownloadUrls(std::string_view playerData, std::string* why,
                                                               std::string* signatureQuery) {
    if (playerData.size() > kMaxPageBytes) return Fail(why, "player data too large"), std::nullopt;
    nlohmann::json j;
    std::string error;
    if (!json::ParseDocument(playerData, j, &error) || !j.is_object()) {
        Fail(why, error.empty() ? "player data is not an object" : error);
        return std::nullopt;
    }
    auto sd = j.find("streamingData");
    if (sd == j.end() || !sd->is_object()) return Fail(why, "no streamingData"), std::nullopt;
    auto formats = sd->find("formats");
    if (formats == sd->end() || !formats->is_array() || formats->empty())
        return Fail(why, "no streamingData.formats"), std::nullopt;
    // The adaptive list is optional. The static empty array gives the reference something that
    // lives on when the list is absent, and no copy is made in either case.
    static const nlohmann::json kNone = nlohmann::json::array();
    auto adaptiveIt = sd->find("adaptiveFormats");
    const nlohmann::json& adaptive = adaptiveIt != sd->end() && adaptiveIt->is_array() ? *adaptiveIt : kNone;
    if (formats->size() + adaptive.size() > kMaxStreams) return Fail(why, "too many streams"), std::nullopt;

    // The first entry decides for all streams whether addresses are plain or wrapped in a cipher
    // text, and under which key. Index 0 exists because an empty formats list was rejected above.
    // A later entry without that key fails the call.
    const nlohmann::json& first = (*formats)[0];
    const char* cipherKey = nullptr;
    if (first.is_object() && first.contains("cipher")) cipherKey = "cipher";
    else if (first.is_object() && first.contains("signatureCipher")) cipherKey = "signatureCipher";

    // All texts are gathered before any address is built, with the regular formats ahead of the
    // adaptive ones; the result keeps this order.
    std::vector<std::string> texts;
    const char* key = cipherKey ? cipherKey : "url";
    const nlohmann::json* lists[] = {&*formats, &adaptive};
    for (const nlohmann::json* list : lists) {
        for (const auto& element : *list) {
            std::string t;
            if (!TextMember(element, key, t)) return Fail(why, std::string("a stream without \"") + key + "\""), std::nullopt;
            texts.push_back(std::move(t));
        }
    }

    std::vector<ExtractionInfo> out;
    for (const std::string& t : texts) {
        if (!cipherKey) {
            if (!FinishAddress(t, out, false, why)) return std::nullopt;
            continue;
        }
        auto q = ParseQueryString(t);
        if (!q) return Fail(why, "cipher with a repeated key"), std::nullopt;
        // The presence of "sp" picks the parameter name; its value is not read. The caller's
        // signatureQuery is overwritten for each stream and ends with the last one's name.
        std::string sigKey = q->count("sp") ? "sig" : "signatures";
        if (signatureQuery) *signatureQuery = sigKey;
        auto url = q->find("url");
        if (url == q->end()) return Fail(why, "cipher without \"url\""), std::nullopt;
        std::string address;
        bool needsDecryption = false;
        auto s = q->find("s");
        auto signature = q->find("signature");
        // When both are present "s" wins over "signature", and only "s" marks the stream as
        // needing decryption. With url U, s X and sp present, the address starts as "U&sig=X" and
        // is marked.
        if (s != q->end() || signature != q->end()) {
            address = url->second + "&" + sigKey + "=" + (s != q->end() ? s->second : signature->second);
            if (auto fb = q->find("fallback_host"); fb != q->end()) address += "&fallback_host=" + fb->second;
            needsDecryption = s != q->end();
        } else {
            address = url->second;
        }
        if (!FinishAddress(std::move(address), out, needsDecryption, why)) return std::nullopt;
    }
    return out;
}

// Looks up the type and height of a format code. An unlisted code is not an error: it comes back
// as Unknown with resolution 0. Some listed rows also have 0, and ChooseStream passes over those.
VideoInfo KnownFormat(int code) {
    struct Row {
        int code;
        VideoType type;
        int resolution;
    };
    using T = VideoType;
    static constexpr Row kRows[] = {
        {5, T::Flash, 240},   {6, T::Flash, 270},   {13, T::Mobile, 0},   {17, T::Mobile, 144}, {18, T::Mp4, 360},
        {22, T::Mp4, 720},    {34, T::Flash, 360},  {35, T::Flash, 480},  {36, T::Mobile, 240}, {37, T::Mp4, 1080},
        {38, T::Mp4, 3072},   {43, T::WebM, 360},   {44, T::WebM, 480},   {45, T::WebM, 720},   {46, T::WebM, 1080},
        {59, T::Mp4, 480},    {78, T::Mp4, 480},    {82, T::Mp4, 360},    {83, T::Mp4, 240},    {84, T::Mp4, 720},
        {85, T::Mp4, 520},    {91, T::Mp4, 144},    {92, T::Mp4, 240},    {93, T::Mp4, 360},    {94, T::Mp4, 480},
        {95, T::Mp4, 720},    {96, T::Mp4, 1080},   {100, T::WebM, 360},  {101, T::WebM, 360},  {102, T::WebM, 720},
        {132, T::Mp4, 240},   {133, T::Mp4, 240},   {134, T::Mp4, 360},   {135, T::Mp4, 480},   {136, T::Mp4, 720},
        {137, T::Mp4, 1080},  {138, T::Mp4, 2160},  {139, T::Mp4, 0},     {140, T::Mp4, 0},     {141, T::Mp4, 0},
        {151, T::Mp4, 72},    {160, T::Mp4, 144},   {171, T::WebM, 0},    {172, T::WebM, 0},    {212, T::Mp4, 480},
        {242, T::WebM, 240},  {243, T::WebM, 360},  {244, T::WebM, 480},  {247, T::WebM, 720},  {248, T::WebM, 1080},
        {249, T::WebM, 0},    {250, T::WebM, 0},    {251, T::WebM, 0},    {264, T::Mp4, 1440},  {266, T::Mp4, 2160},
        {278, T::WebM, 144},  {298, T::Mp4, 720},   {299, T::Mp4, 1080},
    };
    for (const Row& r : kRows)
        if (r.code == code) return {code, r.type, r.resolution, {}};
    return {code, VideoType::Unknown, 0, {}};
}

std::optional<std::vector<VideoInfo>> GetVideoInfos(const std::vector<ExtractionInfo>& streams) {
    std::vector<VideoInfo> out;
    for (const ExtractionInfo& e : streams) {
        std::size_t q = e.Uri.find('?');
        // An address without '?' is parsed as an empty query, which has no "itag", so it fails
        // just below.
        auto query = ParseQueryString(q == std::string::npos ? std::string_view() : std::string_view(e.Uri).substr(q + 1));
        if (!query) return std::nullopt;
        auto itag = query->find("itag");
        if (itag == query->end()) return std::nullopt;
        std::string_view digits = Trim(itag->second);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        int code = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        // The number must fill the whole text: "18" and "+18" pass, while "18a", an empty text and
        // a value too large for int fail the whole list.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        VideoInfo info = KnownFormat(code);
        info.DownloadUrl = e.Uri;
        out.push_back(std::move(info));
    }
    return out;
}

// Picks the lowest resolution among Mp4 streams that have one. Codes 22, 18, 133 and 140 stand for
// 720, 360, 240 and 0, so 133 is chosen. The strict comparison keeps the earlier of two equal
// streams, and nullopt means that none qualified.
std::optional<VideoInfo> ChooseStream(const std::vector<VideoInfo>& infos) {
    std::optional<VideoInfo> best;
    for (const VideoInfo& v : infos) {
        if (v.Type != VideoType::Mp4 || v.Resolution <= 0) continue;
        if (!best || v.Resolution < best->Resolution) best = v;
    }
    return best;
}

}  // namespace plexo::crosspromo
