#pragma once
// The few things the screens ask of the game manager and the board, in one
// place: the game state, the configuration in use, the loaded level's limits,
// the rope manager's flags and actions.
#include <cstdint>
#include <functional>
#include <string>

#include "game/GameState.h"
#include "platform/engine/Math.h"
#include "progression/Event.h"
#include "services/General_Config.h"

namespace plexo {

// The loaded level's limits.
struct LevelLimits {
    bool HasTimeLimit = false;
    int32_t TimeLimit = 0;
    bool HasMoveCount = false;
    int32_t MoveCount = 0;
};

struct GameLinks {
    static GameState State();                 // GameManager.gameState
    static void State(GameState s);
    static const General_Config& Config();    // GameManager.generalConfig
    static LevelLimits Limits();              // LevelManager.levelData.saveData
    static int32_t CurrentLevel();            // LevelManager.currentLevel
    static int32_t LevelState();              // LevelManager.levelState (Normal 0, Hard 1, VeryHard 2)
    static bool CollectingVora();             // GameManager.collectingVora
    static bool LevelStarted();               // the rope manager's first-pick flag
    static void LevelStarted(bool v);
    static void TimeOut();                    // the rope manager drops a held pin
    static void Replay();                     // GameManager.Replay
    static void Shuffle();                    // GameManager.Shuffle
    static void CheckWin();                   // the rope manager's win check
    static void OpenGameplay();               // GameManager.OpenGameplay
    static void OpenHome();                   // GameManager.OpenHome
    static bool LevelFileRefused();           // the last level load found no playable file
    // The win popup's way on in place: the scene change loads the next level.
    static void OpenNextLevel();
    static void CollectVora();                // an immediate rope-collection pass
    static class TopUI* LevelBar();           // GameManager.topUI

    // The ad policy (VeyAds), wired by the scene. Unwired: no ad is ready, an
    // interstitial request closes at once and a rewarded request has no ad.
    static inline std::function<void(std::function<void()> onClose)> showInterstitial;  // Level_Interstitial
    static inline std::function<void(std::function<void()> onEarn, std::function<void()> onClose,
                                     std::function<void()> onNoAds)>
        showRewardVideo;  // Reward
    static inline std::function<bool()> haveReadyRewardVideo;
    static inline std::function<float()> bannerHeight;  // the policy's GetBannerHeight, screen pixels
    static inline std::function<void()> showBanner;
    // Whether the standard banner is on screen now.
    static inline std::function<bool()> bannerShowing;
    static bool BannerShowing() { return bannerShowing && bannerShowing(); }
    static float BannerHeight() { return bannerHeight ? bannerHeight() : 0.0f; }
    // The ad adapter's banner-height announcement (onConfigBannerHeight, screen
    // pixels), raised each time the standard banner's view is made or loads,
    // and whether one has been made yet (isConfigBannerHeight). The scene
    // forwards the adapter's own event here; AnnounceBannerHeight does both.
    static inline Event<float> onConfigBannerHeight;
    static inline bool isConfigBannerHeight = false;
    static void AnnounceBannerHeight(float pixels);
    // Banner requests handed to the ad policy this run.
    static inline int bannerRequests = 0;
    static void ShowBanner() {
        if (!showBanner) return;
        ++bannerRequests;
        showBanner();
    }
    static void ShowInterstitial(std::function<void()> onClose);
    static void ShowRewardVideo(std::function<void()> onEarn, std::function<void()> onClose,
                                std::function<void()> onNoAds);
    static bool HaveReadyRewardVideo();
    // Analytics, wired by the scene.
    static inline std::function<void(const std::string&)> logEvent;
    static inline std::function<void(int32_t level, const std::string& mode, bool isWin)> logEventLevelEnd;
    static void LogEvent(const std::string& name);
    static void LogEventLevelEnd(int32_t level, const std::string& mode, bool isWin);

    // The service host's test switch (VeyGame.isTestMode), wired by the scene;
    // unwired it is off. Testers' tools (the level picker) live behind it.
    static inline std::function<bool()> testSwitch;
    static bool TestSwitch() { return testSwitch && testSwitch(); }

    // The test-mode logger (LogManager.Log): shown only with the host's test
    // switch on. Wired by the scene.
    static inline std::function<void(const std::string&)> testLog;
    static void TestLog(const std::string& line);

    // Folder of the data assets ("Levels/Level 3" is Levels/Level 3.json under
    // it). Unset: $PLEXO_ASSET_DIR, then $PLEXO_SOURCE_DIR/assets, then ./assets.
    // (The engine's Resources root serves the same folder for new code.)
    static inline std::string assetRoot;
    static std::string AssetPath(const std::string& resourcePath);

    static void Reset();
};

}  // namespace plexo
