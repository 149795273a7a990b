#include "progression/DataManager.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "progression/BinaryTime.h"
#include "progression/CoinManager.h"
#include "progression/LifeSystem.h"
#include "progression/SoundManager.h"

namespace plexo {

SettingsStore& DataManager::Store() {
    static MemorySettingsStore fallback;
    return store ? *store : fallback;
}

double DataManager::Now() {
    if (clock) return clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void DataManager::LoadData() {
    SettingsStore& s = Store();
    if (s.HasKey(dataKey)) {
        std::string text = s.GetString(dataKey);
        DataModule loaded;
        int skipped = 0;
        if (DataModule::TryFromJsonText(text, loaded)) {
            data = loaded;
        } else if (DataModule::TryFromJsonTextLenient(text, loaded, skipped)) {
            // Keep what can be read; the original text stays available.
            s.SetString(invalidDataKey, text);
            s.Save();
            std::fprintf(stderr,
                         "DataManager: %d member(s) of the stored player record have the wrong kind and were reset; "
                         "the stored text is kept under \"%s\"\n",
                         skipped, std::string(invalidDataKey).c_str());
            data = loaded;
        } else {
            s.SetString(invalidDataKey, text);
            s.Save();
            std::fprintf(stderr,
                         "DataManager: the stored player record is not readable JSON; starting from a new record, "
                         "the stored text is kept under \"%s\"\n",
                         std::string(invalidDataKey).c_str());
            data = DataModule::FirstRun();
        }
    } else {
        data = DataModule::FirstRun();
    }
    CoinManager::totalCoin(data.totalCoin);
    LifeSystem::totalLives(data.lives);
    SoundManager::sound(data.sound);
}

void DataManager::SaveData() {
    data.lastTime = BinaryTime::FromUnixSeconds(Now());
    SettingsStore& s = Store();
    s.SetString(dataKey, data.ToJsonText());
    s.Save();
}

}  // namespace plexo
