#pragma once
// State fields for `state` and `expect` (sim files only: this pulls in nlohmann/json).
//
//     #include "sim/SimState.h"
//     static plexo::sim::SimFieldRegistration coins("coins", [] { return nlohmann::json(CoinManager::totalCoin()); });
//
// Fields keep their names once published; a field's function runs each time
// state is taken and should return null when its subject does not exist yet.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace plexo::sim {

class SimState {
public:
    using Field = std::function<nlohmann::json()>;
    // Fields appear in registration order after the core ones; a later
    // registration of the same name replaces the earlier one.
    static void AddField(std::string name, Field field);
    static nlohmann::json Snapshot();
};

struct SimFieldRegistration {
    SimFieldRegistration(std::string name, SimState::Field field) { SimState::AddField(std::move(name), std::move(field)); }
};

}  // namespace plexo::sim
