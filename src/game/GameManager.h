#pragma once
// The root of the game scene: the references to the board's managers, the
// game state, the process-wide general configuration, the start-up order, and
// the moves between home and a level.
#include <functional>
#include <optional>

#include "game/GameState.h"
#include "game/Singleton.h"
#include "platform/engine/Behaviour.h"
#include "services/General_Config.h"

namespace plexo {

class ColumnPool;
class GameplayController;
class HomeManager;
class NodeManager;
class PinManager;
class TopUI;
class VoraManager;

class GameManager : public engine::Behaviour, public Singleton<GameManager> {
public:
    // Scene references.
    VoraManager* voraManager = nullptr;
    NodeManager* nodeManager = nullptr;
    HomeManager* homeManager = nullptr;
    PinManager* pinManager = nullptr;
    TopUI* topUI = nullptr;
    GameplayController* gameController = nullptr;
    ColumnPool* columnPool = nullptr;

    static inline GameState state = GameState::Home;
    static inline bool pick = false;
    static inline bool collectingVora = false;
    static inline bool isShuffle = false;
    static inline General_Config generalConfig;
    static inline int targetFrameRate = 0;
    bool isprocessWifiFailed = false;
    // This run's first fetch outcome when it was announced before the game
    // manager subscribed (set by the scene as it subscribes); applied at Start.
    std::optional<bool> fetchOutcomeBeforeStart;

    // Seams wired by the scene to the service units.
    std::function<General_Config()> readGeneralConfig;  // the remote "general_config" record
    std::function<void()> forceWifi;                    // VeyForceWifi.ForceWifi()
    std::function<void()> initNotification;             // VeyNotification.InitNotification()
    std::function<bool()> lockAppOpenAds;               // the ad policy's LockAppOpenAds
    std::function<void()> scheduleRefillNotification;   // when paused with no lives left
    std::function<void()> cancelRefillNoti;             // VeyNotification.CancelRefillNoti()

    static GameState gameState() { return state; }
    static void gameState(GameState s) { state = s; }
    static bool isPick() { return pick; }
    static void isPick(bool v);

    // A second game manager destroys itself when it first becomes active.
    void Awake() override { AwakeSingleton(this); }
    void OnDestroy() override { ForgetSingleton(this); }
    void Start() override;
    void OpenGameplay();
    void OpenHome();
    void Replay();
    void Shuffle();
    static void ResetShuffle();
    void OnRemoteFetchComplete(bool isFetched);
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focus) override;

    // Process-wide gameplay state back to a fresh start.
    static void ResetStatics();
};

}  // namespace plexo
