// fuzz-deps: plexo_progression plexo_storage plexo_json plexo_engine
// The stored player record is text from disk that a crash, another build or a
// hand edit may have damaged. Loading must always end with a usable record,
// and a record that loads must save and load back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/storage/Settings.h"
#include "progression/DataManager.h"
#include "progression/DataModule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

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
    }

    plexo::storage::Settings store;  // in memory
    store.SetString(plexo::DataManager::dataKey, text);
    plexo::DataManager::store = &store;
    plexo::DataManager::LoadData();
    plexo::DataManager::SaveData();
    plexo::DataModule saved;
    if (!plexo::DataModule::TryFromJsonText(store.GetString(plexo::DataManager::dataKey), saved)) std::abort();
    plexo::DataManager::Reset();
    return 0;
}
