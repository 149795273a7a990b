/*
 * Registers a single host and initialises its units once the dependency check has answered. Awake
 * claims the instance and starts the check; the answer crosses from a worker thread to the main
 * thread through ExecuteInUpdate and ends in Init. Instance() can reach Init sooner when it finds
 * an unregistered host, and initialised_ turns a later call into a no-op.
 */
#include "services/VeyGame.h"

#include <atomic>
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/sdk/Sdk.h"
#include "services/ExecuteInUpdate.h"
#include "services/LogManager.h"
#include "services/ServiceStatics.h"

namespace plexo {

namespace {
// A dependency check that answers after the process-wide state was reset
// belongs to a host that no longer exists; its answer is dropped.
std::atomic<unsigned> g_generation{0};

const char* BoolText(bool b) { return b ? "True" : "False"; }

const engine::ResetRegistry::Registration g_reset("services", [] { ResetServiceStatics(); });
}  // namespace

VeyGame::~VeyGame() {
    // A duplicate host being destroyed must leave the registered one in place.
    if (instance == this) instance = nullptr;
}

VeyGame* VeyGame::Instance() {
    if (!instance) {
        if (VeyGame* found = engine::FindFirstActive<VeyGame>()) {
            // Registered before Init, so a unit that calls Get while initialising finds this host
            // instead of starting another search.
            instance = found;
            found->Init();
        }
    }
    return instance;
}

void VeyGame::Awake() {
    if (!instance) {
        instance = this;
        if (node() && !node()->parent()) engine::DontDestroyOnLoad(node());
        // When Instance() has registered this host before it wakes, neither branch runs and no
        // check starts here.
        CheckDependencies();
    } else if (instance != this) {
        destroyedAsDuplicate = true;
        if (node()) engine::Destroy(node());
    }
}

void VeyGame::CheckDependencies() {
    if (LoadPlayerRecord) LoadPlayerRecord();
    unsigned generation = g_generation.load();
    sdk::Sdk::Analytics().CheckAndFixDependenciesAsync([generation](sdk::DependencyStatus status) {
        // Worker thread: only hand the answer to the main thread.
        ExecuteInUpdate::ExecuteInNextFrame([generation, status] {
            // The instance is tested too, since the host can be destroyed without a reset changing
            // the generation.
            if (generation != g_generation.load() || !instance) return;
            if (status != sdk::DependencyStatus::Available) {
                haveDependencies = false;
                LogManager::LogError(std::string("Could not resolve all Firebase dependencies: ") +
                                     sdk::ToString(status));
            } else {
                LogManager::LogAlways("Check dependencies thanh cong");
                LogManager::LogAlways(std::string("~~~~~~~~~~~~~~~~~ Check xong ---- haveDependencies = ") +
                                      BoolText(haveDependencies));
                haveDependencies = true;
            }
            LogManager::LogAlways(
                std::string("********************************** Init Firebase xong ---- haveDependencies = ") +
                BoolText(haveDependencies));
            // Units are initialised after a failed check as well. The flag must be settled before
            // this call, because the remote configuration unit reads it in Init to decide whether
            // to contact the service.
            instance->Init();
        });
    });
}

void VeyGame::Init() {
    if (initialised_) return;
    initialised_ = true;
    LogManager::SetTestMode(isTestMode);
    for (BaseVEYUnit* unit : units)
        if (unit) unit->Init(isTestMode);
}

void VeyGame::OnApplicationPause(bool pause) {
    if (pause && SavePlayerRecord) SavePlayerRecord();
}

void VeyGame::ResetStatics() {
    ++g_generation;
    instance = nullptr;
    haveDependencies = false;
}

}  // namespace plexo
