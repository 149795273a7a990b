#pragma once
// One ad creative (a video or a still image) decoded by libmpv and drawn
// through its render API: into an OpenGL texture of our own context (the
// window), or into memory (MPV_RENDER_API_TYPE_SW: tests, and the window's
// fallback when mpv cannot use our context). The ad SDK owns the timeline;
// this only keeps the picture at the time it is given. The sound is
// AdSound's: it plays through the game's own audio device.
//
// Main thread only (the thread whose GL context is current, for OpenGL).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plexo::app {

class AdMedia {
public:
    enum class Target { OpenGl, Software };
    struct Options {
        Target target = Target::OpenGl;
        bool image = false;  // a still: shown for as long as asked, never "ends"
        // Seconds the picture may stray from the time given before it is sought back.
        double driftTolerance = 0.35;
        // Real seconds to wait for the first picture before giving up on the file.
        double firstFrameTimeout = 8.0;
    };

    AdMedia();
    ~AdMedia();
    AdMedia(const AdMedia&) = delete;
    AdMedia& operator=(const AdMedia&) = delete;

    // Starts decoding the file. False (with why) when mpv cannot even start;
    // a file that does not decode shows up later as Failure().
    bool Open(const std::string& path, const Options& options, std::string* why);
    void Close();
    bool IsOpen() const;
    const std::string& Path() const;

    // Keeps the video at `seconds` of its timeline: plays while the time moves
    // on, pauses when it stands still, seeks when the picture strays further
    // than the tolerance. Handles mpv's events. Call once per frame.
    void Sync(double seconds);
    // Draws the newest picture if mpv has one (into the texture or the pixels).
    void Render();
    // Waits up to `timeout` real seconds until the picture is the one at
    // `seconds` exactly (a screenshot shows what the timeline says), then
    // renders it. False when no picture came.
    bool Settle(double seconds, double timeout);

    bool HasFrame() const;
    // Why the media cannot be shown (it does not decode, has no picture, or
    // gave none in time); nullopt while it plays or loads.
    std::optional<std::string> Failure() const;
    int Width() const;   // the picture's size once known, else 0
    int Height() const;
    // OpenGL: the texture holding the picture; 0 before the first picture.
    uint32_t Texture() const;
    // True when the texture's first row is the picture's top (so it is for
    // both of mpv's ways of drawing; kept so a drawer never has to guess).
    bool TopRowFirst() const;
    // Software: the picture as RGBA, top row first, Width() x Height().
    const std::vector<uint8_t>& Pixels() const;
    // The file's length in seconds once known, else 0.
    double Duration() const;
    // Where playback is now, in seconds (mpv's time-pos), or -1.
    double Position() const;
    // Seeks done to follow the timeline (for tests and the picture's notes).
    int Seeks() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plexo::app
