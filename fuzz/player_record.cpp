// fuzz-deps: plexo_progression plexo_storage plexo_json plexo_engine
// The stored player record is text from disk that a crash, another build or a
// hand edit may have damaged. Loading must always end with a usable record
// whose values are all in range, and a record that loads must save and load
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/storage/Settings.h"
#include "progression/CoinManager.h"
#include "progression/DataManager.h"
#include "progression/DataModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    plexo::engine::Log::SetStderr(false);
    plexo::engine::Log::ClearLines();

    plexo::DataModule strict;
    if (plexo::DataModule::TryFromJsonText(text, strict)) {
        plexo::DataModule again;
        if (!plexo::DataModule::TryFromJsonText(strict.ToJsonText(), again) || !(again == strict)) std::abort();
    }
    plexo::DataModule lenient;
    std::vector<std::string> reset;
    if (plexo::DataModule::TryFromJsonTextLenient(text, lenient, reset)) {
        plexo::DataModule again;
        if (!plexo::DataModule::TryFromJsonText(lenient.ToJsonText(), again)) std::abort();
        // Putting values right is done once and for all.
        lenient.CheckRanges();
        if (lenient.CheckRanges() != 0) std::abort();
    }

    plexo::storage::Settings store;  // in memory
    store.SetString(plexo::DataManager::dataKey, text);
    plexo::DataManager::store = &store;
    plexo::DataManager::LoadData();
    const plexo::DataModule& d = plexo::DataManager::data;
    if (d.totalCoin < 0 || d.totalCoin > plexo::CoinManager::maxCoins || d.totalCoin != plexo::CoinManager::totalCoin())
        std::abort();
    if (d.lives < 0 || d.lives > 5 || d.lifeTime < 60 || d.remainsTime < 0 || d.remainsTime > d.lifeTime) std::abort();
    if (d.currentLevel < 0 || d.currentLevel > 950 || !(d.loadingTime >= 0 && d.loadingTime <= 10)) std::abort();
    plexo::DataManager::SaveData();
    plexo::DataModule saved;
    if (!plexo::DataModule::TryFromJsonText(store.GetString(plexo::DataManager::dataKey), saved)) std::abort();
    plexo::DataManager::Reset();
    return 0;
}
