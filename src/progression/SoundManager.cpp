#include "progression/SoundManager.h"

#include "progression/DataManager.h"

namespace plexo {

bool SoundManager::sound() { return DataManager::data.sound; }

void SoundManager::sound(bool value) {
    DataManager::data.sound = value;
    if (hasAudioSource) audioSourceMuted = !value;
}

void SoundManager::Start(const std::vector<SoundUnit>& soundUnits) {
    hasAudioSource = true;
    audioSourceMuted = !sound();
    for (const SoundUnit& unit : soundUnits) soundDict.try_emplace(unit.type, unit.soundClip);
}

void SoundManager::PlaySound(SoundType type) {
    if (!sound()) return;
    auto it = soundDict.find(type);
    if (it == soundDict.end()) return;
    if (played.size() < 10000) played.push_back(it->second);
    if (playHook) playHook(type, it->second);
}

}  // namespace plexo
