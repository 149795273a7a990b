#pragma once
// Sound through SDL2_mixer. With no audio device (a CI machine, a muted
// desktop) every call still works and simply plays nothing.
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

private:
    void* Chunk(const std::string& clip);  // Mix_Chunk, made on first use
    bool open_ = false;
    std::map<std::string, void*> chunks_;
    std::map<std::string, std::unique_ptr<short[]>> pcm_;
};

}  // namespace plexo::app
