#pragma once
// Short sound effects over one audio source. Until the audio device is wired,
// PlaySound reaches whatever playHook the front end (or a test) installs.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "progression/SoundType.h"

namespace plexo {

struct SoundUnit {
    std::string soundClip;  // clip name, resolved by the audio device
    SoundType type = SoundType::PickPin;
};

class SoundManager {
public:
    static inline std::map<SoundType, std::string> soundDict;
    // Plays one clip; installed by the audio device. Several may overlap.
    static inline std::function<void(SoundType, const std::string& clip)> playHook;
    // Whether the audio source is muted; mirrors `sound` once the source exists.
    static inline bool audioSourceMuted = false;
    static inline bool hasAudioSource = false;
    // Clips played this run, oldest first (what plexo-sim shows as `sounds`).
    static inline std::vector<std::string> played;

    // The record's sound switch.
    static bool sound();
    static void sound(bool value);

    // Takes the scene's list once: one clip per type (the first wins).
    static void Start(const std::vector<SoundUnit>& soundUnits);
    static void PlaySound(SoundType type);

    static void Reset() {
        soundDict.clear();
        playHook = nullptr;
        audioSourceMuted = false;
        hasAudioSource = false;
        played.clear();
    }
};

}  // namespace plexo
