/*
 * Plays a clip in game time without decoding it, and holds the factory that can put another player
 * in its place. Prepare only notes the request; the next Tick checks the file and raises
 * prepareCompleted or errorReceived. Play has no effect before that succeeds.
 */
#include "platform/sdk/VideoPlayer.h"

#include <cmath>
#include <fstream>

namespace plexo::sdk {

namespace {
VideoPlayerFactory& Factory() {
    static VideoPlayerFactory f;
    return f;
}
}  // namespace

bool LooksLikeVideoFile(const std::string& path, std::string* why) {
    auto fail = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (path.empty()) return fail("no source");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open the source file");
    char head[12] = {};
    in.read(head, sizeof head);
    // The signature check below reads bytes 4 to 7, so at least 8 are needed.
    if (in.gcount() < 8) return fail("the source is not a video");
    if (std::string_view(head + 4, 4) == "ftyp") return true;
    if (static_cast<unsigned char>(head[0]) == 0x1A && static_cast<unsigned char>(head[1]) == 0x45 &&
        static_cast<unsigned char>(head[2]) == 0xDF && static_cast<unsigned char>(head[3]) == 0xA3)
        return true;
    return fail("the source is not a video");
}

void HeadlessVideoPlayer::Prepare() {
    // Already prepared for this address: nothing restarts and no second event is raised.
    if (prepared_ && preparedUrl_ == url) return;
    prepared_ = false;
    playing_ = false;
    preparing_ = true;
}

void HeadlessVideoPlayer::Play() {
    if (!prepared_) return;
    // Play during playback keeps the position; after the clip has ended it starts over.
    if (!playing_) time_ = 0;
    playing_ = true;
}

void HeadlessVideoPlayer::Stop() {
    // Like a real player, stopping releases the source: the next play prepares again.
    playing_ = false;
    prepared_ = false;
    preparing_ = false;
    time_ = 0;
}

void HeadlessVideoPlayer::Tick(float dt) {
    if (preparing_) {
        preparing_ = false;
        std::string why;
        if (!LooksLikeVideoFile(url, &why)) {
            errorReceived.Invoke(url.empty() ? why : why + ": " + url);
            return;
        }
        // Set before the event, so a handler can call Play at once.
        prepared_ = true;
        preparedUrl_ = url;
        prepareCompleted.Invoke();
        return;
    }
    if (!playing_) return;
    time_ += dt;
    if (time_ >= kClipSeconds) {
        // Keeps the overshoot: 10.4 seconds wraps to 0.4.
        if (isLooping) time_ = std::fmod(time_, kClipSeconds);
        else {
            time_ = kClipSeconds;
            playing_ = false;
        }
    }
}

void SetVideoPlayerFactory(VideoPlayerFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<VideoPlayer> MakeVideoPlayer() {
    if (Factory()) return Factory()();
    return std::make_unique<HeadlessVideoPlayer>();
}

}  // namespace plexo::sdk
