/*
 * Turns clip names into mixer chunks and plays them, with looping music on channel 0 and
 * caller-owned sample buffers tracked as streams by handle. Playback works only between a
 * successful Init and Shutdown; outside that, the open_ flag makes play calls do nothing or return
 * failure. Play and PlayMusic share the chunks that Chunk synthesises, converts and caches, while
 * PlayStream wraps the caller's bytes without copying them.
 */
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
    // Asks for mono 16-bit at the synth's own rate. On failure the SDL audio subsystem started
    // above is closed again, since Shutdown returns early while open_ is false.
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
    // A null entry is a hit too, so a clip that failed to convert is not synthesised again on each
    // play.
    if (it != chunks_.end()) return it->second;
    std::vector<int16_t> pcm = SynthesiseClip(clip);
    // The device may have opened in another format; convert once per clip.
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    SDL_AudioCVT cvt;
    Mix_Chunk* chunk = nullptr;
    // The result is 0 when the formats already match, 1 when a conversion is needed and negative
    // on error.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kSynthRate, format, Uint8(channels), freq) >= 0) {
        size_t bytes = pcm.size() * sizeof(int16_t);
        // SDL converts in place, so the buffer must hold the largest intermediate size: 1000
        // samples are 2000 bytes, and with len_mult 2 that gives 2000 shorts plus 8 spare.
        auto buf = std::make_unique<short[]>((bytes * size_t(std::max(1, cvt.len_mult))) / sizeof(short) + 8);
        std::memcpy(buf.get(), pcm.data(), bytes);
        cvt.buf = reinterpret_cast<Uint8*>(buf.get());
        cvt.len = int(bytes);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            // len_cvt is filled in by SDL_ConvertAudio, so without a conversion the original
            // length counts.
            int len = cvt.needed ? cvt.len_cvt : int(bytes);
            chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(buf.get()), Uint32(len));
            // The chunk only points at these samples, so pcm_ keeps them alive as long as the
            // chunk.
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
    // The volume belongs to the cached chunk, so it also changes copies of this clip still
    // sounding; 0.5 becomes 64 of 128.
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

bool AudioDevice::Format(int* rate, int* channels, uint16_t* sdlFormat) const {
    if (!open_) return false;
    Uint16 f = 0;
    if (Mix_QuerySpec(rate, &f, channels) == 0) return false;
    *sdlFormat = f;
    return true;
}

int AudioDevice::PlayStream(const uint8_t* data, size_t bytes, float volume) {
    if (!open_ || !data || bytes == 0 || bytes > 0x7fffffff) return -1;
    Mix_Chunk* c = Mix_QuickLoad_RAW(const_cast<Uint8*>(data), Uint32(bytes));
    if (!c) return -1;
    Mix_VolumeChunk(c, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    int ch = Mix_PlayChannel(-1, c, 0);
    if (ch < 0) {
        Mix_FreeChunk(c);
        return -1;
    }
    // Handles count up and are separate from channel numbers, which the mixer reuses.
    const int handle = nextStream_++;
    streams_[handle] = {ch, c};
    return handle;
}

bool AudioDevice::StreamPlaying(int handle) const {
    auto it = streams_.find(handle);
    // A paused channel still counts as playing here, which is what lets PauseStream resume it.
    if (!open_ || it == streams_.end()) return false;
    // The channel may have ended and been given to another sound since.
    return Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
}

void AudioDevice::PauseStream(int handle, bool paused) {
    if (!StreamPlaying(handle)) return;
    if (paused) Mix_Pause(streams_[handle].channel);
    else Mix_Resume(streams_[handle].channel);
}

void AudioDevice::StopStream(int handle) {
    auto it = streams_.find(handle);
    if (it == streams_.end()) return;
    // Halt first: the mixer must be done with the bytes before the caller frees them.
    if (open_ && Mix_GetChunk(it->second.channel) == it->second.chunk) Mix_HaltChannel(it->second.channel);
    // Frees only the chunk header; the samples stay the caller's.
    Mix_FreeChunk(static_cast<Mix_Chunk*>(it->second.chunk));
    streams_.erase(it);
}

void AudioDevice::Shutdown() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [h, st] : streams_) Mix_FreeChunk(static_cast<Mix_Chunk*>(st.chunk));
    streams_.clear();
    for (auto& [k, c] : chunks_) {
        if (c) Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
    }
    chunks_.clear();
    // Samples go only after the channels are halted and the chunks pointing at them are freed.
    pcm_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
}

}  // namespace plexo::app
