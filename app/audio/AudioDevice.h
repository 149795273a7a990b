#pragma once
// Sound through SDL2_mixer. With no audio device (a CI machine, a muted
// desktop) every call still works and simply plays nothing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace plexo::app {

class AudioDevice {
public:
    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    // Returns whether a device opened; a false result is not an error.
    bool Init(bool mute, std::string* why);
    void Play(const std::string& clip, float volume = 1.0f);
    void PlayMusic(const std::string& clip, float volume);
    void StopMusic();
    void SetPaused(bool paused);
    bool Available() const { return open_; }
    void Shutdown();

    // Sound decoded elsewhere (an ad's video) is played in the device's own
    // format: false when no device is open.
    bool Format(int* rate, int* channels, uint16_t* sdlFormat) const;
    // Plays raw samples in that format on a channel of their own. The bytes
    // must stay alive until StopStream. Returns a handle, or -1.
    int PlayStream(const uint8_t* data, size_t bytes, float volume = 1.0f);
    bool StreamPlaying(int handle) const;
    void PauseStream(int handle, bool paused);
    void StopStream(int handle);

private:
    void* Chunk(const std::string& clip);  // Mix_Chunk, made on first use
    bool open_ = false;
    std::map<std::string, void*> chunks_;
    std::map<std::string, std::unique_ptr<short[]>> pcm_;
    struct Stream {
        int channel = -1;
        void* chunk = nullptr;  // Mix_Chunk over the caller's bytes
    };
    std::map<int, Stream> streams_;
    int nextStream_ = 1;
};

}  // namespace plexo::app
