#include "app/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "app/audio/Synth.h"

namespace plexo::app {

AudioDevice::~AudioDevice() { Shutdown(); }

bool AudioDevice::Init(bool mute, std::string* why) {
    if (mute) {
        *why = "sound is off (--mute)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kSynthRate, AUDIO_S16SYS, 1, 1024) != 0) {
        *why = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    open_ = true;
    return true;
}

void* AudioDevice::Chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    std::vector<int16_t> pcm = SynthesiseClip(clip);
    // The device may have opened in another format; convert once per clip.
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    SDL_AudioCVT cvt;
    Mix_Chunk* chunk = nullptr;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kSynthRate, format, Uint8(channels), freq) >= 0) {
        size_t bytes = pcm.size() * sizeof(int16_t);
        auto buf = std::make_unique<short[]>((bytes * size_t(std::max(1, cvt.len_mult))) / sizeof(short) + 8);
        std::memcpy(buf.get(), pcm.data(), bytes);
        cvt.buf = reinterpret_cast<Uint8*>(buf.get());
        cvt.len = int(bytes);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            int len = cvt.needed ? cvt.len_cvt : int(bytes);
            chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf.get()), Uint32(len));
            pcm_[clip] = std::move(buf);
        }
    }
    chunks_[clip] = chunk;
    return chunk;
}

void AudioDevice::Play(const std::string& clip, float volume) {
    if (!open_) return;
    auto* c = static_cast<Mix_Chunk*>(Chunk(clip));
    if (!c) return;
    Mix_VolumeChunk(c, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_PlayChannel(-1, c, 0);
}

void AudioDevice::PlayMusic(const std::string& clip, float volume) {
    if (!open_) return;
    auto* c = static_cast<Mix_Chunk*>(Chunk(clip));
    if (!c) return;
    // Channel 0 is kept for the looping music.
    Mix_ReserveChannels(1);
    Mix_Volume(0, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_PlayChannel(0, c, -1);
}

void AudioDevice::StopMusic() {
    if (open_) Mix_HaltChannel(0);
}

void AudioDevice::SetPaused(bool paused) {
    if (!open_) return;
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
}

void AudioDevice::Shutdown() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_) {
        if (c) Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
    }
    chunks_.clear();
    pcm_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

}  // namespace plexo::app
