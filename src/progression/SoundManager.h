#pragma once
// Short sound effects over one audio source (the platform's ui::AudioSource,
// whose device the front end installs).
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "progression/SoundType.h"

namespace plexo::ui {
class AudioSource;
}

namespace plexo {

struct SoundUnit {
    std::string soundClip;  // clip name, resolved by the audio device
    SoundType type = SoundType::PickPin;
};

class SoundManager {
public:
    // The manager's own audio source (taken at start).
    static inline engine::ObjectRef<ui::AudioSource> audioSource;
    static inline std::map<SoundType, std::string> soundDict;
    // Clips played this run, oldest first (what plexo-sim shows as `sounds`).
    static inline std::vector<std::string> played;

    // The record's sound switch; setting it also mutes the audio source
    // (when there is one) iff the switch is off.
    static bool sound();
    static void sound(bool value);

    // Takes its audio source and the scene's list once: one clip per type
    // (the first wins).
    static void Start(ui::AudioSource* source, const std::vector<SoundUnit>& soundUnits);
    // With sound on, plays the type's clip once; several may overlap.
    static void PlaySound(SoundType type);
    // With sound on, plays a feedback clip the game's effect table does not
    // hold (a refused drop); it is not listed in `played`.
    static void PlayFeedback(const std::string& clip);

    static void Reset() {
        audioSource.Reset();
        soundDict.clear();
        played.clear();
    }
};

}  // namespace plexo
