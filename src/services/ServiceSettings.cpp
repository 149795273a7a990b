/*
 * Hands out the store last passed to Set, or one in-memory store that lives as long as the process
 * while that pointer is null.
 */
#include "services/ServiceSettings.h"

namespace plexo {

namespace {
SettingsStore* g_store = nullptr;
}

MemorySettingsStore& ServiceSettings::Memory() {
    static MemorySettingsStore memory;
    return memory;
}

SettingsStore& ServiceSettings::Get() { return g_store ? *g_store : Memory(); }

void ServiceSettings::Set(SettingsStore* store) { g_store = store; }

}  // namespace plexo
