#pragma once
// The stored settings the service units read and write (cached remote values,
// the ad counters). The scene points this at the game's store; until then, and
// in tests that do not care, an in-memory store serves.
#include "progression/SettingsStore.h"

namespace plexo {

class ServiceSettings {
public:
    static SettingsStore& Get();
    // nullptr: back to the in-memory store.
    static void Set(SettingsStore* store);
    static MemorySettingsStore& Memory();
};

}  // namespace plexo
