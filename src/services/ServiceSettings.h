#pragma once
// The stored settings the service units read and write (cached remote values,
// the ad counters): the game's store unless the scene or a test points
// elsewhere.
#include "platform/storage/Settings.h"

namespace plexo {

class ServiceSettings {
public:
    static inline storage::Settings* store = nullptr;
    static storage::Settings& Get() { return store ? *store : storage::Settings::Default(); }
};

}  // namespace plexo
