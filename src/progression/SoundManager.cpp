/*
 * Plays short clips through one shared audio source, with the player's stored switch checked on
 * every request and copied to the source's mute.
 */
#include "progression/SoundManager.h"

#include "platform/ui/AudioSource.h"
#include "progression/DataManager.h"

namespace plexo {

bool SoundManager::sound() { return DataManager::data.sound; }

void SoundManager::sound(bool value) {
    DataManager::data.sound = value;
    if (ui::AudioSource* source = audioSource.Get()) source->mute = !value;
}

void SoundManager::Start(ui::AudioSource* source, const std::vector<SoundUnit>& soundUnits) {
    audioSource = source;
    if (source) source->mute = !sound();
    for (const SoundUnit& unit : soundUnits) soundDict.try_emplace(unit.type, unit.soundClip);
}

void SoundManager::PlaySound(SoundType type) {
    if (!sound()) return;
    auto it = soundDict.find(type);
    if (it == soundDict.end()) return;
    ui::AudioSource* source = audioSource.Get();
    // A muted source also keeps the clip out of `played`, while with no source at all it is still
    // listed.
    if (source && source->mute) return;
    // The cap bounds the list's memory; clips past 10000 still sound.
    if (played.size() < 10000) played.push_back(it->second);
    if (source) source->PlayOneShot(it->second);
}

void SoundManager::PlayFeedback(const std::string& clip) {
    if (!sound()) return;
    if (ui::AudioSource* source = audioSource.Get()) source->PlayOneShot(clip);
}

}  // namespace plexo
