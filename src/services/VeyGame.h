#pragma once
// The service host: one per run, kept across scene changes. It owns the
// ordered unit list, runs the analytics platform's dependency check at wake,
// then initialises every unit in list order. Game code finds units only
// through Get<T>().
#include <functional>
#include <typeinfo>
#include <vector>

#include "services/BaseVEYUnit.h"

namespace plexo {

class VeyGame {
public:
    VeyGame();
    virtual ~VeyGame();

    static inline VeyGame* instance = nullptr;
    static inline bool haveDependencies = false;

    bool isTestMode = false;
    // In initialisation order: remote configuration before ads and attribution.
    std::vector<BaseVEYUnit*> units;

    // The registered host (registering the loaded scene's host when none is yet).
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

    // Engine entry points.
    void Awake();
    void OnApplicationPause(bool pause);

    // Hands isTestMode to the logger, then Init to every unit in list order.
    void Init();

    // The player record lives in the progression layer; the scene wires these
    // to DataManager::LoadData / SaveData.
    static inline std::function<void()> LoadPlayerRecord;
    static inline std::function<void()> SavePlayerRecord;
    // Finds the host object of the loaded scenes (wired by the scene).
    static inline std::function<VeyGame*()> FindHostInScene;

    // Whether this object was destroyed on waking as a second host.
    bool destroyedAsDuplicate = false;

    // Forgets the registered host and every static flag (fresh run in one process).
    static void ResetStatics();

private:
    void CheckDependencies();
    bool initialised_ = false;
};

}  // namespace plexo
