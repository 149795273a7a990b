/*
 * Drives one libmpv instance by polling. Prepare issues a load command and returns; the outcome
 * comes later, when Tick drains mpv's event queue and raises prepareCompleted or errorReceived. A
 * failure inside Prepare is parked in pendingError_ and raised by the next Tick, so no handler
 * runs within Prepare itself. Play has no effect until prepared_ is set, and mpv_ stays null when
 * libmpv could not start, which each method that uses it checks first.
 */
#include "platform/sdk/MpvVideoPlayer.h"

#include <mpv/client.h>

#include <clocale>

namespace plexo::sdk {

MpvVideoPlayer::MpvVideoPlayer(bool withPicture) {
    // libmpv refuses to start unless numbers are read the C way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    if (!mpv_) return;
    const char* options[][2] = {
        {"vo", withPicture ? "libmpv" : "null"},
        {"ao", "null"},
        {"mute", "yes"},
        {"audio", "no"},
        {"pause", "yes"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"terminal", "no"},
        {"msg-level", "all=no"},
    };
    // Set before mpv_initialize because some of these, such as config, have no effect afterwards.
    for (auto& o : options) mpv_set_option_string(mpv_, o[0], o[1]);
    if (mpv_initialize(mpv_) < 0) {
        mpv_terminate_destroy(mpv_);
        mpv_ = nullptr;
    }
}

MpvVideoPlayer::~MpvVideoPlayer() {
    if (mpv_) mpv_terminate_destroy(mpv_);
}

void MpvVideoPlayer::Fail(const std::string& message) {
    loading_ = false;
    fileLoaded_ = false;
    prepared_ = false;
    playing_ = false;
    pendingError_ = message.empty() ? "cannot play the source" : message;
}

void MpvVideoPlayer::Prepare() {
    prepared_ = false;
    playing_ = false;
    fileLoaded_ = false;
    if (!mpv_) return Fail("the video player is not available");
    if (url.empty()) return Fail("no source");
    if (url.front() != '/') return Fail("not a local file: " + url);
    // An earlier Play may have left mpv unpaused; without this the new file would start running as
    // soon as it loads.
    mpv_set_property_string(mpv_, "pause", "yes");
    const char* cmd[] = {"loadfile", url.c_str(), "replace", nullptr};
    if (mpv_command(mpv_, cmd) < 0) return Fail("cannot open " + url);
    loading_ = true;
}

void MpvVideoPlayer::Play() {
    if (!prepared_ || !mpv_) return;
    mpv_set_property_string(mpv_, "pause", "no");
    playing_ = true;
}

void MpvVideoPlayer::Stop() {
    loading_ = fileLoaded_ = prepared_ = playing_ = false;
    if (!mpv_) return;
    const char* cmd[] = {"stop", nullptr};
    mpv_command(mpv_, cmd);
}

double MpvVideoPlayer::time() const {
    double t = 0;
    if (mpv_ && playing_) mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &t);
    return t;
}

void MpvVideoPlayer::Tick(float) {
    if (!pendingError_.empty()) {
        // Moved out and cleared before the call, so a handler that calls Prepare again can park a
        // new error without losing it.
        std::string message = std::move(pendingError_);
        pendingError_.clear();
        errorReceived.Invoke(message);
        return;
    }
    if (!mpv_) return;
    if (isLooping != loopApplied_) {
        mpv_set_property_string(mpv_, "loop-file", isLooping ? "inf" : "no");
        loopApplied_ = isLooping;
    }
    for (;;) {
        mpv_event* e = mpv_wait_event(mpv_, 0);
        if (!e || e->event_id == MPV_EVENT_NONE) break;
        // Events outside a load are still taken off the queue but ignored, so leftovers after Stop
        // cannot mark the player prepared.
        if (!loading_) continue;
        if (e->event_id == MPV_EVENT_FILE_LOADED) {
            fileLoaded_ = true;
            if (!waitForFirstFrame) {
                loading_ = false;
                prepared_ = true;
                prepareCompleted.Invoke();
                // The handler may have called Stop or Prepare, so the remaining events wait for
                // the next Tick.
                return;
            }
        } else if (e->event_id == MPV_EVENT_PLAYBACK_RESTART && fileLoaded_) {
            // The first frame is decoded and ready to show.
            loading_ = false;
            prepared_ = true;
            prepareCompleted.Invoke();
            return;
        } else if (e->event_id == MPV_EVENT_END_FILE) {
            auto* end = static_cast<mpv_event_end_file*>(e->data);
            // Other reasons are passed over: replacing a file that was still open also ends it,
            // and that must not fail the new load.
            if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                Fail(std::string("cannot play the source: ") + mpv_error_string(end->error));
                std::string message = std::move(pendingError_);
                pendingError_.clear();
                errorReceived.Invoke(message);
                return;
            }
        }
    }
}

}  // namespace plexo::sdk
