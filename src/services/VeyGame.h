#pragma once
// The service host: one per run, kept across scene changes. It owns the
// ordered unit list, runs the analytics platform's dependency check at wake,
// then initialises every unit in list order. Game code finds units only
// through Get<T>().
#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "services/BaseVEYUnit.h"

namespace plexo {

class VeyGame : public engine::Behaviour {
public:
    ~VeyGame() override;

    static inline VeyGame* instance = nullptr;
    static inline bool haveDependencies = false;

    // Scene values.
    bool isTestMode = false;
    // In initialisation order: remote configuration before ads and attribution.
    std::vector<BaseVEYUnit*> units;

    // The registered host; when none is registered yet, the host of the loaded
    // scenes is registered and its units initialised at once.
    static VeyGame* Instance();

    // The first unit whose exact class is T; a subclass of T does not match.
    template <class T>
    static T* Get() {
        VeyGame* host = Instance();
        if (!host) return nullptr;
        for (BaseVEYUnit* unit : host->units)
            if (unit && typeid(*unit) == typeid(T)) return static_cast<T*>(unit);
        return nullptr;
    }

    void Awake() override;
    void OnApplicationPause(bool pause) override;

    // Hands isTestMode to the logger, then Init to every unit in list order.
    void Init();

    // The player record lives in the progression layer; the scene wires these
    // to DataManager::LoadData / SaveData.
    static inline std::function<void()> LoadPlayerRecord;
    static inline std::function<void()> SavePlayerRecord;

    // Set when this object was destroyed on waking as a second host.
    bool destroyedAsDuplicate = false;

    // Forgets the registered host and the dependency flag (fresh run in one process).
    static void ResetStatics();

private:
    void CheckDependencies();
    bool initialised_ = false;
};

}  // namespace plexo
