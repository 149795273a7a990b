/*
 * Keeps a bounded cache of icons and looping video previews, keyed by the name the UI asks for.
 * Picture opens an entry on first request and afterwards returns its current texture; Advance
 * moves the open entries along and renders them, so a new picture may come back empty at first. A
 * failure sticks to its entry until that entry is evicted or Shutdown clears the cache, so a bad
 * file is not reopened on each request.
 */
#include "app/ads/PromoPictures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/engine/Log.h"

namespace plexo::app {
namespace {

constexpr const char* kVideoPrefix = "video:";

bool IsIconPath(const std::string& name) {
    std::filesystem::path p(name);
    if (!p.is_absolute()) return false;
    std::string ext = p.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // non-ASCII bytes can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The panel caches icons as "<md5>.icon", whatever their format.
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".icon";
}

// PNG or JPEG by its first bytes (a cached icon's name says nothing of its format).
bool LooksLikeStill(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char b[4] = {};
    // A file shorter than four bytes fails the read and counts as no picture.
    if (!f.read(reinterpret_cast<char*>(b), 4)) return false;
    const bool png = b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    const bool jpeg = b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
    return png || jpeg;
}

}  // namespace

bool PromoPictures::Handles(const std::string& name) {
    return name.rfind(kVideoPrefix, 0) == 0 || IsIconPath(name);
}

void PromoPictures::Fail(const std::string& name, Entry& e, const std::string& why) {
    // Only the first failure closes the media and logs, so repeated calls don't flood the log.
    if (e.failed) return;
    e.failed = true;
    if (e.media) e.media->Close();
    engine::Log::Warning("More games picture " + name + " cannot be shown: " + why);
}

UiPicture PromoPictures::Picture(const std::string& name) {
    if (!Handles(name)) return {};
    auto [it, added] = entries_.try_emplace(name);
    Entry& e = it->second;
    // Stamped before Evict runs, so a new entry has the highest number and an older one is evicted
    // in its place.
    e.lastUse = ++use_;
    if (added) {
        e.video = name.rfind(kVideoPrefix, 0) == 0;
        const std::string path = e.video ? name.substr(std::char_traits<char>::length(kVideoPrefix)) : name;
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        if (ec) {
            Fail(name, e, "the file cannot be read");
        } else if (!e.video && size > kMaxIconBytes) {
            Fail(name, e, "the icon file is larger than " + std::to_string(kMaxIconBytes >> 20) + " MB");
        } else if (!e.video && !LooksLikeStill(path)) {
            Fail(name, e, "the icon file is neither a PNG nor a JPEG picture");
        } else {
            e.media = std::make_unique<AdMedia>();
            AdMedia::Options opt;
            opt.image = !e.video;
            std::string why;
            if (!e.media->Open(path, opt, &why)) Fail(name, e, why);
            e.started = Clock::now();
        }
        Evict();
    }
    // The last value tells a failed picture from one that has no texture yet, which returns the
    // empty default below.
    if (e.failed) return {0, true, true};
    if (!e.media || !e.media->Texture()) return {};
    return {e.media->Texture(), e.media->TopRowFirst(), false};
}

double PromoPictures::LoopTime(const Entry& e) const {
    if (!e.video) return 0;
    double t = std::chrono::duration<double>(Clock::now() - e.started).count();
    // The preview loops: wrap just before the end so the decoder never holds
    // the last picture.
    const double d = e.media ? e.media->Duration() : 0;
    // A 10 s clip wraps at 9.9, so 12.0 s after opening it shows 2.1. Clips of 0.2 s or less, or
    // of unknown length (0), are not wrapped, which also keeps the divisor above zero.
    if (d > 0.2) t = std::fmod(t, d - 0.1);
    return t;
}

void PromoPictures::Advance() {
    for (auto& [name, e] : entries_) {
        if (e.failed || !e.media) continue;
        e.media->Sync(LoopTime(e));
        e.media->Render();
        // Asked after Sync and Render, so an error raised in this pass marks the entry at once and
        // later passes skip it.
        if (auto why = e.media->Failure()) Fail(name, e, *why);
    }
}

void PromoPictures::Settle() {
    for (auto& [name, e] : entries_) {
        if (e.failed || !e.media) continue;
        // Uses the same looped time as Advance, so both aim at the same frame of a preview; icons
        // stay at 0.
        e.media->Settle(LoopTime(e), 2.0);
    }
}

void PromoPictures::Evict() {
    while (entries_.size() > kMaxPictures) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        entries_.erase(oldest);
    }
}

// Destroys the media with their entries; a later Picture call would open its file afresh.
void PromoPictures::Shutdown() { entries_.clear(); }

}  // namespace plexo::app
