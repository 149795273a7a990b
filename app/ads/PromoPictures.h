#pragma once
// The pictures the More games panel names: "video:<file>" is an entry's
// preview, decoded here by libmpv into a GL texture and looped on our own
// clock (the entry's player decodes without a picture and only says when it
// plays); any other name that is an absolute path to a .png, .jpg, .jpeg or
// .icon file (the panel's icon cache) holding a PNG or JPEG is a cached icon,
// decoded once as a still. Decoders are kept per name, at most kMaxPictures
// of them (the least recently drawn goes first).
//
// Main thread, with the window's GL context current.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/ads/AdMedia.h"
#include "app/ui/UiReader.h"

namespace plexo::app {

class PromoPictures {
public:
    static constexpr size_t kMaxPictures = 16;
    // Icon files larger than this are not decoded (drawn as the placeholder).
    static constexpr uintmax_t kMaxIconBytes = 4u << 20;

    // The picture for a texture name; opens its decoder on first use.
    UiPicture Picture(const std::string& name);
    // Keeps every preview at its looping time and draws the newest pictures.
    // Call once per frame.
    void Advance();
    // Before a screenshot: waits (briefly) until every picture has one.
    void Settle();
    void Shutdown();

    // Whether a texture name is one this draws (video:<file>, or an icon file path).
    static bool Handles(const std::string& name);

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        std::unique_ptr<AdMedia> media;
        bool video = false;
        bool failed = false;
        Clock::time_point started;
        uint64_t lastUse = 0;
    };
    double LoopTime(const Entry& e) const;
    void Fail(const std::string& name, Entry& e, const std::string& why);
    void Evict();

    std::map<std::string, Entry> entries_;
    uint64_t use_ = 0;
};

}  // namespace plexo::app
