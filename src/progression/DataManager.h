#pragma once
// Holder of the one player record in use. Every part reads and writes
// DataManager::data directly; the service host loads it once at start-up and
// saves it whenever the app goes to the background.
#include <string_view>

#include "progression/DataModule.h"
#include "platform/storage/Settings.h"
#include "progression/Event.h"

namespace plexo {

class DataManager {
public:
    static inline DataModule data;
    static constexpr std::string_view dataKey = "plexoData";
    // Where unreadable stored text is kept when the record has to start over,
    // so a bad write never silently destroys a player's progress.
    static constexpr std::string_view invalidDataKey = "plexoData_invalid";

    // The stored settings the record lives in. Unset: the game's default store.
    static inline storage::Settings* store = nullptr;
    // Raised at the end of every load, after the owners have their values:
    // views built before the load (the booster buttons) read the record again.
    static inline Event<> onLoaded;

    // Fills `data` from the stored settings (first-run record when none is
    // stored), then pushes coins, lives and sound into their owners.
    static void LoadData();
    // Stamps lastTime with the current local time (the engine clock, in the
    // binary form), writes the record under
    // dataKey and flushes the store at once.
    static void SaveData();

    static storage::Settings& Store();

    static void Reset() {
        data = DataModule{};
        store = nullptr;
        onLoaded.Clear();
    }
};

}  // namespace plexo
