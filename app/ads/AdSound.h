#pragma once
// The sound of an ad's video, through the game's own audio device. libmpv
// decodes the whole track ahead, on a worker thread, into the mixer's sample
// format (its pcm output into a private temporary file: a 30 s track takes
// a few tens of milliseconds); the mixer then plays it on a channel of its
// own from the point the ad's timeline is at, pauses it when the timeline
// stands still, and starts it again from the right point when the two drift
// apart. So the ad's sound obeys --mute, the missing device and a minimised
// window exactly as the game's sounds do.
//
// Main thread, but for the worker it starts itself.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plexo::app {

class AudioDevice;

class AdSound {
public:
    // At most this much sound is kept (seconds); a longer ad is silent after it.
    static constexpr double kMaxSeconds = 120;

    AdSound() = default;
    ~AdSound();
    AdSound(const AdSound&) = delete;
    AdSound& operator=(const AdSound&) = delete;

    // Starts decoding the file's sound for `device` (nothing without an open device).
    void Open(const std::string& path, AudioDevice* device);
    // Stops the sound and the worker.
    void Close();
    // Keeps the sound at `seconds` of the ad's timeline. Call once per frame.
    void Sync(double seconds);

    bool Decoded() const { return ready_.load(); }
    bool Playing() const;
    // Seconds of sound decoded (0 before, or for a silent file).
    double DecodedSeconds() const;
    // Times the sound was started again to follow the timeline.
    int Restarts() const { return restarts_; }

    // Decodes a file's sound into raw samples (rate, channels, SDL sample
    // format) with libmpv, blocking; false (with why) when it cannot. A file
    // without sound gives no samples and true. `cancel` stops it early.
    static bool Decode(const std::string& path, int rate, int channels, uint16_t sdlFormat,
                       std::vector<uint8_t>* out, std::string* why, const std::atomic<bool>* cancel = nullptr);

private:
    using Clock = std::chrono::steady_clock;
    void Stop();
    void Start(double seconds);
    double BytesPerSecond() const;

    AudioDevice* device_ = nullptr;
    int rate_ = 0, channels_ = 0;
    uint16_t format_ = 0;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> ready_{false};
    std::vector<uint8_t> pcm_;  // written by the worker before ready_
    int stream_ = -1;
    bool paused_ = false;
    double startSeconds_ = 0;       // where the play started in the track
    Clock::time_point startedAt_;   // when, less the time spent paused
    Clock::time_point pausedAt_;
    double lastSeconds_ = -1;
    int restarts_ = 0;
};

}  // namespace plexo::app
