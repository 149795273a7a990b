#pragma once
// The preview player on libmpv: muted, looping when asked, reporting prepared
// once the first frame is decoded (or the file is open, when not waiting for
// it) and error when the file cannot be played. Without a picture (vo=null)
// it decodes all the same, so a headless run learns what a window would; a
// front end that draws asks for a picture and renders through handle() with
// mpv's render API.
//
// Only local files are played: a source that is not an absolute path is an
// error, so a catalogue address can never make the player reach the network.
#include <memory>
#include <string>

#include "platform/sdk/VideoPlayer.h"

struct mpv_handle;

namespace plexo::sdk {

class MpvVideoPlayer : public VideoPlayer {
public:
    explicit MpvVideoPlayer(bool withPicture = false);
    ~MpvVideoPlayer() override;

    void Prepare() override;
    void Play() override;
    void Stop() override;
    bool isPrepared() const override { return prepared_; }
    bool isPlaying() const override { return playing_; }
    double time() const override;
    void Tick(float dt) override;

    // Null when libmpv could not start (every Prepare then reports an error).
    mpv_handle* handle() const { return mpv_; }

private:
    void Fail(const std::string& message);

    mpv_handle* mpv_ = nullptr;
    bool loading_ = false;
    bool fileLoaded_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool loopApplied_ = false;
    std::string pendingError_;
};

}  // namespace plexo::sdk
