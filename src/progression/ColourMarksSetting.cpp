/*
 * Reads and writes the option straight through the settings store; a missing key reads as off.
 */
#include "progression/ColourMarksSetting.h"

#include "progression/DataManager.h"

namespace plexo {

bool ColourMarksSetting::on() { return DataManager::Store().GetInt(key, 0) != 0; }

void ColourMarksSetting::on(bool value) {
    storage::Settings& s = DataManager::Store();
    s.SetInt(key, value ? 1 : 0);
    s.Flush();
}

}  // namespace plexo
