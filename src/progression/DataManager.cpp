#include "progression/DataManager.h"

#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"
#include "progression/CoinManager.h"
#include "progression/LifeSystem.h"
#include "progression/ProgressionStatics.h"
#include "progression/SoundManager.h"

namespace plexo {
namespace {

void LogError(const std::string& line) { engine::Log::Error(line); }

// Here, in the file every user of the record links, so the screens' statics
// are always part of the process-wide reset.
const engine::ResetRegistry::Registration kReset{"progression", [] { ResetProgressionStatics(); }};

}  // namespace

storage::Settings& DataManager::Store() { return store ? *store : storage::Settings::Default(); }

void DataManager::LoadData() {
    storage::Settings& s = Store();
    if (s.HasKey(dataKey)) {
        std::string text = s.GetString(dataKey);
        DataModule loaded;
        std::string error;
        std::vector<std::string> reset;
        if (DataModule::TryFromJsonText(text, loaded, &error)) {
            data = loaded;
        } else if (DataModule::TryFromJsonTextLenient(text, loaded, reset)) {
            // Keep what can be read; the original text stays available.
            s.SetString(invalidDataKey, text);
            s.Flush();
            std::string what;
            for (const std::string& r : reset) what += (what.empty() ? "" : "; ") + r;
            LogError("DataManager: " + std::to_string(reset.size()) +
                             " member(s) of the stored player record were reset to their first-run values (" + what +
                             "); the stored text is kept under \"" + std::string(invalidDataKey) + "\"");
            data = loaded;
        } else {
            s.SetString(invalidDataKey, text);
            s.Flush();
            LogError("DataManager: the stored player record is not readable JSON (" + error +
                             "); starting from a new record, the stored text is kept under \"" +
                             std::string(invalidDataKey) + "\"");
            data = DataModule::FirstRun();
        }
    } else {
        data = DataModule::FirstRun();
    }
    // A value that maps but makes no sense (a loading time of 1e9 s, a refill
    // period of 0) is put right here, each with a log line, before anything
    // uses it; the next save stores the healed record.
    data.CheckRanges();
    CoinManager::totalCoin(data.totalCoin);
    LifeSystem::totalLives(data.lives);
    SoundManager::sound(data.sound);
    onLoaded.Invoke();
}

void DataManager::SaveData() {
    data.lastTime = engine::Clock::Now().ToBinary();
    storage::Settings& s = Store();
    s.SetString(dataKey, data.ToJsonText());
    s.Flush();
}

}  // namespace plexo
