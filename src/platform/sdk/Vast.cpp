/*
 * Turns VAST XML into plain structs and answers a few questions about them. Parse checks size,
 * XML, root name and version in that order, then fills one Ad per InLine or Wrapper through the
 * Read helpers. Those helpers are lenient: a bad optional value is dropped or replaced by a
 * default and the ad is kept, while only the document-level checks make Parse fail. BestVideo and
 * ReplaceMacros work on the results and keep no state.
 */
#include "platform/sdk/Vast.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plexo::sdk::vast {

namespace {

// The casts to unsigned char matter: isspace is undefined for negative values, which bytes of
// UTF-8 text can be.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The text of an element: its character data and CDATA sections, trimmed.
std::string Text(const pugi::xml_node& node) {
    std::string out;
    // Only direct children count, so text inside nested elements is left out. Pieces are joined
    // before trimming, which keeps the white space between them.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return Trim(out);
}

// Reads a non-negative integer and gives 0 for a missing, negative, non-numeric or overflowing
// value. Reading stops at the first non-digit, so "640px" gives 640.
int IntAttr(const pugi::xml_node& node, const char* name) {
    std::string v = Trim(node.attribute(name).value());
    int out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || out < 0) return 0;
    return out;
}

std::optional<double> ParseNumber(std::string_view text) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    // The whole text must be consumed, so "12abc" is refused instead of read as 12; infinities and
    // NaN are refused too.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Appends to `out` without clearing it and skips elements with no text, so the lists hold no empty
// addresses.
void TextsOf(const pugi::xml_node& parent, const char* name, std::vector<std::string>& out) {
    for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling(name)) {
        std::string url = Text(n);
        if (!url.empty()) out.push_back(std::move(url));
    }
}

void TrackingOf(const pugi::xml_node& events, std::vector<Tracking>& out) {
    for (pugi::xml_node t = events.child("Tracking"); t; t = t.next_sibling("Tracking")) {
        Tracking tr{Trim(t.attribute("event").value()), Text(t)};
        // An event without an address, or an address without an event, cannot be reported and is
        // dropped.
        if (!tr.event.empty() && !tr.url.empty()) out.push_back(std::move(tr));
    }
}

std::optional<Linear> ReadLinear(const pugi::xml_node& node) {
    Linear l;
    // Read before skipoffset, because a percentage is taken of this duration. An unreadable
    // duration stays 0.
    if (auto d = ParseClock(Text(node.child("Duration")))) l.duration = *d;
    std::string skip = Trim(node.attribute("skipoffset").value());
    if (!skip.empty()) {
        if (skip.back() == '%') {
            auto pct = ParseNumber(std::string_view(skip).substr(0, skip.size() - 1));
            // With a duration of 30 seconds, "25%" gives 30 * 25 / 100 = 7.5. A percentage outside
            // 0 to 100 leaves the offset unset, which means not skippable.
            if (pct && *pct >= 0 && *pct <= 100) l.skipOffset = l.duration * *pct / 100.0;
        } else if (auto s = ParseClock(skip)) {
            l.skipOffset = *s;
        }
    }
    for (pugi::xml_node m = node.child("MediaFiles").child("MediaFile"); m; m = m.next_sibling("MediaFile")) {
        MediaFile f;
        f.url = Text(m);
        f.type = Lower(Trim(m.attribute("type").value()));
        f.delivery = Lower(Trim(m.attribute("delivery").value()));
        f.width = IntAttr(m, "width");
        f.height = IntAttr(m, "height");
        f.bitrate = IntAttr(m, "bitrate");
        if (!f.url.empty()) l.mediaFiles.push_back(std::move(f));
    }
    TrackingOf(node.child("TrackingEvents"), l.tracking);
    pugi::xml_node clicks = node.child("VideoClicks");
    l.clickThrough = Text(clicks.child("ClickThrough"));
    TextsOf(clicks, "ClickTracking", l.clickTracking);
    return l;
}

// Shared by NonLinear and Companion, whose click elements have different names, so the caller
// passes those in. Sizes come from `node` itself, while the address and type come from its
// StaticResource. A node without that resource, or with an empty one, adds nothing.
void ReadImage(const pugi::xml_node& node, bool companion, const char* clickThrough, const char* clickTracking,
               std::vector<StaticImage>& out) {
    pugi::xml_node res = node.child("StaticResource");
    if (!res) return;
    StaticImage img;
    img.companion = companion;
    img.url = Text(res);
    img.creativeType = Lower(Trim(res.attribute("creativeType").value()));
    img.width = IntAttr(node, "width");
    img.height = IntAttr(node, "height");
    img.clickThrough = Text(node.child(clickThrough));
    TextsOf(node, clickTracking, img.clickTracking);
    TrackingOf(node.child("TrackingEvents"), img.tracking);
    if (!img.url.empty()) out.push_back(std::move(img));
}

void ReadCreatives(const pugi::xml_node& creatives, Ad& ad) {
    // Held back until every Creative is read, so that non-linears come first in ad.images even
    // when a companion appears earlier in the document.
    std::vector<StaticImage> companions;
    for (pugi::xml_node c = creatives.child("Creative"); c; c = c.next_sibling("Creative")) {
        // The first Linear wins; those in later creatives are ignored.
        if (pugi::xml_node lin = c.child("Linear"); lin && !ad.linear) ad.linear = ReadLinear(lin);
        // Tracking of a wrapper's Linear applies to the final ad's video.
        if (pugi::xml_node nla = c.child("NonLinearAds")) {
            for (pugi::xml_node n = nla.child("NonLinear"); n; n = n.next_sibling("NonLinear"))
                ReadImage(n, false, "NonLinearClickThrough", "NonLinearClickTracking", ad.images);
            // These events belong to the group, not to one image, so they go to the first image
            // only. Companions are still held apart here, so that image is a non-linear; with no
            // image the events are dropped.
            if (!ad.images.empty()) TrackingOf(nla.child("TrackingEvents"), ad.images.front().tracking);
        }
        if (pugi::xml_node ca = c.child("CompanionAds"))
            for (pugi::xml_node n = ca.child("Companion"); n; n = n.next_sibling("Companion"))
                ReadImage(n, true, "CompanionClickThrough", "CompanionClickTracking", companions);
    }
    ad.images.insert(ad.images.end(), companions.begin(), companions.end());
}

void ReadExtensions(const pugi::xml_node& exts, Ad& ad) {
    if (!exts) return;
    // Set as soon as the element is present, even if it yields no values.
    ad.hasExtensions = true;
    for (pugi::xml_node e = exts.child("Extension"); e; e = e.next_sibling("Extension")) {
        bool hasChildElements = false;
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            hasChildElements = true;
            // A repeated name overwrites the earlier value, across Extension elements too.
            ad.extensions[c.name()] = Text(c);
        }
        std::string type = Trim(e.attribute("type").value());
        // The type is used as key only for plain text: type "level" with text "5" gives
        // extensions["level"] = "5". With child elements, their own names are the keys.
        if (!hasChildElements && !type.empty()) ad.extensions[type] = Text(e);
    }
}

void ReadPricing(const pugi::xml_node& node, Ad& ad) {
    if (!node) return;
    auto v = ParseNumber(Text(node));
    if (!v || *v < 0 || *v > 1e6) return;  // a price no one pays: ignore it, the ad still plays
    Pricing p;
    p.value = *v;
    p.model = Lower(Trim(node.attribute("model").value()));
    std::string cur = Trim(node.attribute("currency").value());
    for (char& ch : cur) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool valid = cur.size() == 3 && std::all_of(cur.begin(), cur.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
    // Anything but three ASCII letters falls back to US dollars: "eur" becomes "EUR", while "EURO"
    // or a missing currency gives "USD".
    p.currency = valid ? cur : "USD";
    ad.pricing = p;
}

}  // namespace

// Needs all three fields: "00:01:30.5" gives 0 * 3600 + 1 * 60 + 30.5 = 90.5, while "01:30" has
// one colon and gives nothing.
std::optional<double> ParseClock(std::string_view text) {
    std::string t = Trim(text);
    int h = 0, m = 0;
    std::size_t c1 = t.find(':');
    std::size_t c2 = c1 == std::string::npos ? c1 : t.find(':', c1 + 1);
    if (c1 == std::string::npos || c2 == std::string::npos) return std::nullopt;
    auto hp = std::from_chars(t.data(), t.data() + c1, h);
    auto mp = std::from_chars(t.data() + c1 + 1, t.data() + c2, m);
    // Each number must end exactly at its colon, so an empty field or stray characters such as
    // "1x:" are refused.
    if (hp.ec != std::errc() || hp.ptr != t.data() + c1 || mp.ec != std::errc() || mp.ptr != t.data() + c2)
        return std::nullopt;
    auto s = ParseNumber(std::string_view(t).substr(c2 + 1));
    // Minutes and seconds must stay below 60 and hours may not exceed 99, so "00:90:00" is
    // refused, not carried over into hours.
    if (!s || *s < 0 || *s >= 60 || h < 0 || m < 0 || m >= 60 || h > 99) return std::nullopt;
    return h * 3600.0 + m * 60.0 + *s;
}

bool Parse(std::string_view text, Document& out, ParseError& error) {
    // Cleared first so a reused Document keeps nothing from an earlier parse, even on failure.
    out = Document{};
    if (text.size() > kMaxDocumentBytes) {
        error = {kXmlParsingError, "The ad response is too large (" + std::to_string(text.size()) +
                                       " bytes; at most " + std::to_string(kMaxDocumentBytes) + ")"};
        return false;
    }
    pugi::xml_document doc;
    // No DOCTYPE processing: entities are never expanded beyond the built-in five.
    pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8);
    if (!r) {
        error = {kXmlParsingError, std::string("The ad response is not valid XML (") + r.description() + " at byte " +
                                       std::to_string(r.offset) + ")"};
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "VAST") {
        error = {kSchemaValidationError, "The ad response is not a VAST document"};
        return false;
    }
    out.version = Trim(root.attribute("version").value());
    // A missing version is accepted. Otherwise only the leading number counts: "4.2" gives 4 and
    // passes, while text without a leading number gives 0 and is refused.
    if (!out.version.empty()) {
        int major = std::atoi(out.version.c_str());
        if (major < 2 || major > 4) {
            error = {kVersionNotSupported, "VAST version " + out.version + " is not supported"};
            return false;
        }
    }
    TextsOf(root, "Error", out.errors);
    for (pugi::xml_node a = root.child("Ad"); a; a = a.next_sibling("Ad")) {
        pugi::xml_node body = a.child("InLine");
        Ad ad;
        if (!body) {
            body = a.child("Wrapper");
            // An Ad with neither InLine nor Wrapper is skipped without an error, so a document of
            // only such ads ends up Empty().
            if (!body) continue;
            ad.kind = Ad::Kind::Wrapper;
            ad.vastAdTagUri = Text(body.child("VASTAdTagURI"));
        }
        ad.id = Trim(a.attribute("id").value());
        ad.adSystem = Text(body.child("AdSystem"));
        ad.adTitle = Text(body.child("AdTitle"));
        TextsOf(body, "Impression", ad.impressions);
        TextsOf(body, "Error", ad.errors);
        ReadCreatives(body.child("Creatives"), ad);
        ReadExtensions(body.child("Extensions"), ad);
        ReadPricing(body.child("Pricing"), ad);
        out.ads.push_back(std::move(ad));
    }
    return true;
}

// The result points into linear.mediaFiles, so it is valid only while that list is alive and
// unchanged.
const MediaFile* BestVideo(const Linear& linear, int width, int height, std::string* why) {
    const MediaFile* bestFit = nullptr;   // largest that fits the screen
    const MediaFile* smallest = nullptr;  // else the smallest
    // Widened before multiplying, since large declared sizes could overflow an int.
    auto area = [](const MediaFile& f) { return static_cast<long long>(f.width) * f.height; };
    for (const MediaFile& f : linear.mediaFiles) {
        if (f.type != "video/mp4") continue;
        // A file that does not state its delivery is taken as progressive.
        if (!f.delivery.empty() && f.delivery != "progressive") continue;
        bool fits = f.width <= width && f.height <= height;
        // With files of 640x360, 1280x720 and 1920x1080, a 1280x720 screen gets the second and a
        // 320x240 screen, where none fits, gets the first. The strict comparison keeps the earlier
        // file on equal areas.
        if (fits && (!bestFit || area(f) > area(*bestFit))) bestFit = &f;
        if (!smallest || area(f) < area(*smallest)) smallest = &f;
    }
    const MediaFile* pick = bestFit ? bestFit : smallest;
    if (!pick && why)
        *why = linear.mediaFiles.empty() ? "The ad has no media file" : "The ad has no progressive video/mp4 media file";
    return pick;
}

std::string ReplaceMacros(std::string url, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        std::string token = "[" + name + "]";
        // The search resumes after the inserted value, so a value that contains its own token
        // cannot loop forever. Tokens with no entry in `values` stay in the address.
        for (std::size_t at = url.find(token); at != std::string::npos; at = url.find(token, at + value.size()))
            url.replace(at, token.size(), value);
    }
    return url;
}

}  // namespace plexo::sdk::vast
