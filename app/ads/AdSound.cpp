/*
 * Turns a video's audio track into raw samples with libmpv, then keeps a mixer stream of them in
 * step with the ad's timeline. Open starts a worker that runs Decode and fills pcm_; setting
 * ready_ publishes the buffer, and until then Sync leaves it alone. Sync, called with the current
 * timeline position, decides whether to start, hold, resume or restart the stream through Start
 * and Stop. Close joins the worker before it resets anything, so Open can begin by calling it and
 * the worker never sees rate_, channels_ or format_ change.
 */
#include "app/ads/AdSound.h"

#include <SDL_audio.h>
#include <mpv/client.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/audio/AudioDevice.h"

namespace plexo::app {
namespace {

// The SYS constants mean the machine's own byte order; any format outside these four gives
// nullptr, which makes Decode refuse.
const char* MpvSampleFormat(uint16_t f) {
    switch (f) {
        case AUDIO_S16SYS: return "s16";
        case AUDIO_S32SYS: return "s32";
        case AUDIO_F32SYS: return "float";
        case AUDIO_U8: return "u8";
        default: return nullptr;
    }
}

int SampleBytes(uint16_t f) { return int(SDL_AUDIO_BITSIZE(f) / 8); }

}  // namespace

AdSound::~AdSound() { Close(); }

bool AdSound::Decode(const std::string& path, int rate, int channels, uint16_t sdlFormat, std::vector<uint8_t>* out,
                     std::string* why, const std::atomic<bool>* cancel) {
    out->clear();
    const char* format = MpvSampleFormat(sdlFormat);
    if (!format || rate <= 0 || (channels != 1 && channels != 2)) {
        *why = "the audio device's format is not one the ad's sound can be decoded to";
        return false;
    }
    // An absolute path begins with '/', so mpv takes it as a local file and not as a URL with a
    // protocol.
    std::error_code ec;
    const std::string file = std::filesystem::absolute(path, ec).string();
    if (ec || file.empty() || file[0] != '/') {
        *why = "the ad's media has no usable path";
        return false;
    }
    // mpv writes the samples to a file: one in a folder only we can enter.
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "plexo-vora-ad-sound-XXXXXX").string();
    if (ec || !mkdtemp(tmpl.data())) {
        *why = "no temporary folder for the ad's sound";
        return false;
    }
    const std::filesystem::path dir = tmpl, pcm = dir / "sound.pcm";

    // mpv_create returns null when LC_NUMERIC is not "C". The setting is process-wide, not limited
    // to this thread.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    bool ok = mpv != nullptr;
    if (ok) {
        auto opt = [&](const char* k, const std::string& v) { mpv_set_option_string(mpv, k, v.c_str()); };
        opt("vo", "null");
        opt("video", "no");
        opt("ao", "pcm");
        opt("ao-pcm-file", pcm.string());
        // Without a header the file holds nothing but samples, so its size and offsets can be used
        // directly as PCM.
        opt("ao-pcm-waveheader", "no");
        opt("audio-format", format);
        opt("audio-samplerate", std::to_string(rate));
        opt("audio-channels", channels == 1 ? "mono" : "stereo");
        opt("untimed", "yes");
        opt("end", std::to_string(int(kMaxSeconds)));
        opt("terminal", "no");
        opt("config", "no");
        opt("load-scripts", "no");
        opt("ytdl", "no");
        opt("hwdec", "no");
        ok = mpv_initialize(mpv) >= 0;
    }
    bool silent = false;
    if (ok) {
        const char* cmd[] = {"loadfile", file.c_str(), nullptr};
        ok = mpv_command(mpv, cmd) >= 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool ended = false;
        while (ok && !ended) {
            if (cancel && cancel->load()) {
                ok = false;
                *why = "stopped";
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ok = false;
                *why = "the ad's sound took too long to decode";
                break;
            }
            // The wait ends after 50 ms even without an event, so cancellation and the deadline
            // are checked about twenty times a second.
            mpv_event* ev = mpv_wait_event(mpv, 0.05);
            if (ev->event_id != MPV_EVENT_END_FILE) continue;
            ended = true;
            const auto* e = static_cast<const mpv_event_end_file*>(ev->data);
            if (e->reason == MPV_END_FILE_REASON_ERROR) {
                // No sound track at all is a silent ad, not a broken one.
                if (e->error == MPV_ERROR_NOTHING_TO_PLAY) silent = true;
                else {
                    ok = false;
                    *why = std::string("the ad's sound cannot be decoded (") + mpv_error_string(e->error) + ")";
                }
            }
        }
    } else if (why->empty()) {
        *why = "libmpv could not start";
    }
    // Destroying the player closes and flushes its output file.
    if (mpv) mpv_terminate_destroy(mpv);
    if (ok && !silent) {
        const int frame = SampleBytes(sdlFormat) * channels;
        // For 48000 Hz stereo s16 a frame is 4 bytes, so the cap is 120 * 48000 * 4 = 23,040,000
        // bytes.
        const auto cap = std::uintmax_t(kMaxSeconds * rate * frame);
        std::ifstream in(pcm, std::ios::binary);
        const auto size = std::filesystem::file_size(pcm, ec);
        if (in && !ec) {
            // Rounds down to whole frames, so a cut never splits a sample or swaps channels:
            // 4-byte frames turn 10 bytes into 8.
            const auto keep = std::min<std::uintmax_t>(size, cap) / std::uintmax_t(frame) * std::uintmax_t(frame);
            out->resize(size_t(keep));
            in.read(reinterpret_cast<char*>(out->data()), std::streamsize(keep));
            if (!in) out->clear();
        }
    }
    // Failures inside the event loop break out instead of returning, so the folder is removed
    // after a cancel or timeout too.
    std::filesystem::remove_all(dir, ec);
    return ok;
}

void AdSound::Open(const std::string& path, AudioDevice* device) {
    Close();
    if (!device || !device->Format(&rate_, &channels_, &format_)) return;
    device_ = device;
    worker_ = std::thread([this, path] {
        std::vector<uint8_t> out;
        std::string why;
        if (Decode(path, rate_, channels_, format_, &out, &why, &cancel_)) pcm_ = std::move(out);
        // Set after a failed decode as well: pcm_ is then empty, Decoded() is true and Sync stays
        // idle. The store comes after the move into pcm_, so a thread that reads true also sees
        // the finished buffer.
        ready_.store(true);
    });
}

void AdSound::Close() {
    // The flag makes a running Decode give up early, so the join is short; it is lowered again for
    // the next Open.
    cancel_.store(true);
    if (worker_.joinable()) worker_.join();
    cancel_.store(false);
    // Must run while device_ is still set, since Stop needs it to end the stream.
    Stop();
    ready_.store(false);
    pcm_.clear();
    device_ = nullptr;
    lastSeconds_ = -1;
}

double AdSound::BytesPerSecond() const { return double(rate_) * channels_ * SampleBytes(format_); }

double AdSound::DecodedSeconds() const {
    if (!ready_.load() || BytesPerSecond() <= 0) return 0;
    return double(pcm_.size()) / BytesPerSecond();
}

bool AdSound::Playing() const { return device_ && stream_ >= 0 && device_->StreamPlaying(stream_) && !paused_; }

void AdSound::Stop() {
    if (device_ && stream_ >= 0) device_->StopStream(stream_);
    stream_ = -1;
    paused_ = false;
}

void AdSound::Start(double seconds) {
    Stop();
    const int frame = SampleBytes(format_) * channels_;
    if (frame <= 0) return;
    // Counts whole frames first, then bytes, to land on a frame boundary: 1.5 s at 44100 Hz with
    // 4-byte frames is 66150 * 4 = 264600.
    const size_t at = size_t(std::max(0.0, seconds) * rate_) * size_t(frame);
    if (at >= pcm_.size()) return;
    stream_ = device_->PlayStream(pcm_.data() + at, pcm_.size() - at);
    startSeconds_ = seconds;
    startedAt_ = Clock::now();
}

void AdSound::Sync(double seconds) {
    if (!device_ || !ready_.load() || pcm_.empty()) return;
    // The first call after Close only records the position, because lastSeconds_ is -1; sound can
    // start from the second. A backward jump counts as standing still for that one call.
    const bool moving = lastSeconds_ >= 0 && seconds > lastSeconds_ + 1e-6;
    lastSeconds_ = seconds;
    const double end = DecodedSeconds();
    if (stream_ >= 0 && !paused_ && !device_->StreamPlaying(stream_)) Stop();  // played to its end
    if (stream_ < 0) {
        // The quarter second margin keeps a stream that has just played out from being started
        // again for the last scrap of the track.
        if (moving && seconds < end - 0.25) Start(seconds);
        return;
    }
    const auto now = Clock::now();
    if (!moving) {
        // The timeline stands still (the window is minimised, or the ad ended): hold.
        if (!paused_) {
            device_->PauseStream(stream_, true);
            paused_ = true;
            pausedAt_ = now;
        }
        return;
    }
    if (paused_) {
        device_->PauseStream(stream_, false);
        // Moving the start forward by the length of the pause keeps held time out of `heard`
        // below.
        startedAt_ += now - pausedAt_;
        paused_ = false;
    }
    const double heard = startSeconds_ + std::chrono::duration<double>(now - startedAt_).count();
    // Small jitter is tolerated, since each restart is an audible jump. A stream started at 2.0 s
    // and played for 5 s is at 7.0; with the timeline at 6.6 the gap is 0.4, so it restarts from
    // 6.6.
    if (std::fabs(heard - seconds) > 0.3) {
        ++restarts_;
        Start(seconds);
    }
}

}  // namespace plexo::app
