#pragma once
// A looping, muted preview player as the screens see it: a source address, a
// preparation that ends in "prepared" or "error", play, stop and looping. The
// game's default is the headless player below (plexo-sim, tests, a build
// without a video back end): it checks that the source is a local file that
// starts like a video container and "plays" in game time without a picture.
// A front end with a real decoder installs its own factory.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Event.h"

namespace plexo::sdk {

class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    std::string url;
    bool isLooping = false;
    // Report prepared only once the first frame is ready.
    bool waitForFirstFrame = false;
    bool enabled = true;

    virtual void Prepare() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool isPrepared() const = 0;
    virtual bool isPlaying() const = 0;
    // Seconds played since the last Play (wrapping when looping).
    virtual double time() const = 0;
    // Called once per frame by the owner with the frame's game time.
    virtual void Tick(float dt) = 0;
    // Output picture for a front end (0: none, as in the headless player).
    virtual unsigned texture() const { return 0; }

    engine::Event<> prepareCompleted;
    engine::Event<std::string> errorReceived;
};

// Reports prepared / error one Tick after Prepare, like a real decoder that
// needs a frame to open its source.
class HeadlessVideoPlayer : public VideoPlayer {
public:
    void Prepare() override;
    void Play() override;
    void Stop() override;
    bool isPrepared() const override { return prepared_; }
    bool isPlaying() const override { return playing_; }
    double time() const override { return time_; }
    void Tick(float dt) override;

    // Playback length the headless player assumes for any accepted file.
    static constexpr double kClipSeconds = 10.0;

private:
    bool preparing_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    double time_ = 0;
    std::string preparedUrl_;
};

// Whether the file at `path` begins like an MP4/QuickTime ("ftyp" box) or a
// WebM/Matroska (EBML) container; `why` says what is wrong otherwise.
bool LooksLikeVideoFile(const std::string& path, std::string* why = nullptr);

using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>()>;
// The factory every preview uses (unset: the headless player).
void SetVideoPlayerFactory(VideoPlayerFactory factory);
std::unique_ptr<VideoPlayer> MakeVideoPlayer();

}  // namespace plexo::sdk
