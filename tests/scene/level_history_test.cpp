// A level plays the same whatever came before it: the same board, entered
// through the real screens after different histories, is bit for bit the same
// board a while after it is built.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "LevelSketch.h"
#include "game/GameManager.h"
#include "game/LevelAssets.h"
#include "game/LevelRecordJson.h"
#include "game/Pin.h"
#include "game/Vora.h"
#include "progression/DataManager.h"
#include "progression/HomeManager.h"
#include "progression/PopupManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "scene/GameScene.h"
#include "scene/ProgressionSceneBuilder.h"
#include "scene/GameplayDriver.h"
#include "scene/GameplayWorld.h"

using namespace plexo;
using plexo::test::LevelSketch;

namespace {

namespace fs = std::filesystem;

constexpr int kTarget = 5;           // the level every history ends on
constexpr int kFramesAfterBuild = 150;  // past the solver's first sleep (1.5 s after the build)

// The level everything is compared on: ropes crossing, a rope draped over the
// padlock, a key rope, a column and a blocked slot.
LevelCreatorSaveData Target() {
    LevelSketch s(2);  // 5 x 7
    s.Pin(0, 1);
    s.Pin(4, 1);
    s.Rope(0, 1, 4, 1);  // along row 1
    s.Pin(1, 0);
    s.Pin(1, 3);
    s.Rope(1, 0, 1, 3, 0.35f);  // over the first one
    s.Pin(3, 3);
    s.Pin(3, 5);
    s.Rope(3, 3, 3, 5, 0.8f);  // over the padlock
    s.r.clampsData.push_back({s.Slot(3, 4), {}});
    s.r.keysData.push_back({1});
    s.r.columnsData.push_back({s.Slot(3, 2)});
    s.r.lockSlotsData.push_back({0});
    return s.r;
}

// Wins by itself a moment after it opens: one free key rope. Its padlock and
// columns stand elsewhere, where a sweep to the target's places crosses ropes.
LevelCreatorSaveData SelfWinning() {
    LevelSketch s(2);
    s.Pin(0, 6);
    s.Pin(1, 6);
    s.Rope(0, 6, 1, 6);
    s.r.clampsData.push_back({s.Slot(3, 0), {}});
    s.r.keysData.push_back({0});
    s.r.columnsData.push_back({s.Slot(0, 3)});
    s.r.columnsData.push_back({s.Slot(4, 3)});
    return s.r;
}

// Two crossing ropes, columns elsewhere: a level left half played.
LevelCreatorSaveData Tangle() {
    LevelSketch s(1);  // 4 x 6
    s.Pin(1, 0);
    s.Pin(1, 4);
    s.Rope(1, 0, 1, 4);
    s.Pin(0, 2);
    s.Pin(3, 2);
    s.Rope(0, 2, 3, 2, 0.35f);
    s.r.columnsData.push_back({s.Slot(2, 5)});
    s.r.columnsData.push_back({s.Slot(0, 5)});
    s.r.columnsData.push_back({s.Slot(3, 0)});
    return s.r;
}

void HashBytes(std::uint64_t& h, const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}

class LevelHistory : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / "level_history";
        fs::create_directories(root / "Levels");
        Write(kTarget, "", Target());
        Write(kTarget, "_0", Tangle());
        Write(4, "", SelfWinning());
        Write(3, "", Tangle());
    }
    void TearDown() override {
        world.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(int level, const std::string& suffix, const LevelCreatorSaveData& r) {
        std::ofstream(root / "Levels" / ("Level " + std::to_string(level) + suffix + ".json")) << LevelRecordToJson(r);
    }

    // A first run at `level`, at home with the full screens.
    void Start(int level) {
        world.reset();  // one world at a time: dropping one resets the process-wide state
        world = std::make_unique<GameplayWorld>(level, GameplayWorld::Screens::Full);
        LevelAssets::SetLevelRoot(root.string());
        DataManager::data.highStarRate = true;  // no rating prompt between a win and its popup
        GameManager::generalConfig.back_home.on = true;  // as shipped: a win goes home
        RunUntil([&] { return world->Pressable("HomeManager.PlayButton"); }, "the home screen");
    }
    GameScene& Scene() { return *world->scene; }
    void Frames(int n) { world->driver->Frames(n); }
    void RunUntil(const std::function<bool()>& done, const std::string& what, int maxFrames = 60 * 30) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
        ASSERT_TRUE(done()) << "waited in vain for " << what << " (" << Describe() << ")";
    }
    std::string Describe() {
        std::string d = "state " + std::to_string(static_cast<int>(GameManager::gameState())) + ", popups";
        for (PopupType t : PopupManager::OpenPopups()) d += " " + std::to_string(static_cast<int>(t));
        d += ", buttons";
        world->screens->Sync();
        for (ui::Button* b : ui::EventSystem::PressableButtons()) d += " " + b->Key();
        return d;
    }
    void Click(const std::string& key) {
        std::string err;
        ASSERT_TRUE(world->Click(key, &err)) << err;
    }
    // Presses `key`, waits for the level build it brings, then for the board to settle.
    std::uint64_t EnterAndHash(const std::string& key) {
        const std::uint64_t before = Scene().voraManager->builds;
        Click(key);
        RunUntil([&] { return Scene().voraManager->builds > before; }, "a level build after " + key);
        Frames(kFramesAfterBuild);
        return Hash();
    }
    void PlayFromHome(int level) {
        DataManager::data.currentLevel = level;
        const std::uint64_t before = Scene().voraManager->builds;
        Click("HomeManager.PlayButton");
        RunUntil([&] { return Scene().voraManager->builds > before && GameManager::gameState() == GameState::Play; },
                 "level " + std::to_string(level));
    }
    void GiveUp() {
        Click("TopUI.Setting");
        Click("SettingPopup.HomeButton");
        Click("GiveupPopup.GiveUp");
        RunUntil([&] { return world->Pressable("HomeManager.PlayButton"); }, "the home screen after giving up");
    }
    void SetDifficulty(int d) {
        GameManager::generalConfig.difficult_level = d;
        DataManager::data.difficult_level = d;
        world->home->SetupDifficultLevel(d);
    }

    // Every particle of the solver (positions, velocities, sleep), every pin,
    // the padlock, the columns and the ropes' flags, bit for bit.
    std::uint64_t Hash() {
        std::uint64_t h = Scene().solver->StateHash();
        for (Pin* p : Scene().pinManager->pins) {
            engine::Vec3 w = p->WorldPosition();
            HashBytes(h, &w, sizeof w);
        }
        for (engine::Node* c : Scene().columnPool->columns)  // the pool may hold spare ones
            if (c->activeSelf()) HashBytes(h, &c->localPosition, sizeof(engine::Vec3));
        const bool lock = Scene().padLock->node()->activeSelf();
        HashBytes(h, &lock, 1);
        for (Vora* r : Scene().voraManager->ropes) {
            const bool flags[] = {r->isFree, r->isStuck, r->isCompleted};
            HashBytes(h, flags, sizeof flags);
        }
        return h;
    }

    fs::path root;
    std::unique_ptr<GameplayWorld> world;
};

TEST_F(LevelHistory, TheSameBoardAfterEveryHistory) {
    // Fresh: the first level of a run.
    Start(kTarget);
    const std::uint64_t fresh = EnterAndHash("HomeManager.PlayButton");
    ASSERT_EQ(Scene().voraManager->ropes.size(), 3u);
    for (Vora* r : Scene().voraManager->ropes) EXPECT_FALSE(r->isCompleted) << "rope " << r->Id();
    EXPECT_TRUE(Scene().voraManager->ropes[2]->isStuck) << "the rope over the padlock rests on it";

    struct History {
        const char* name;
        std::function<std::string()> lead;  // plays up to the last press; returns that button
    };
    const History histories[] = {
        {"after winning a level and going on from home",
         [&] {
             Start(4);
             PlayFromHome(4);
             RunUntil([] { return PopupManager::IsOpen(PopupType::Win); }, "the win");
             Click("WinPopup.Continue");
             RunUntil([&] { return world->Pressable("HomeManager.PlayButton"); }, "the home screen after the win");
             return std::string("HomeManager.PlayButton");
         }},
        {"after winning a level and going on in place",
         [&] {
             Start(4);
             GameManager::generalConfig.back_home.on = false;
             PlayFromHome(4);
             RunUntil([&] { return world->Pressable("WinPopup.Continue"); }, "the win");
             return std::string("WinPopup.Continue");
         }},
        {"after giving up a half-played level from the settings",
         [&] {
             Start(3);
             PlayFromHome(3);
             std::string err;
             EXPECT_TRUE(world->driver->MovePin(2, 2, 3, &err)) << err;
             EXPECT_TRUE(world->driver->PressPin(0, &err)) << err;  // a pin still in hand
             EXPECT_TRUE(world->driver->DragToSlot(3, 3, &err)) << err;
             GiveUp();
             world->driver->Release();
             DataManager::data.currentLevel = kTarget;
             return std::string("HomeManager.PlayButton");
         }},
        {"after a replay of the same level",
         [&] {
             Start(kTarget);
             PlayFromHome(kTarget);
             std::string err;
             EXPECT_TRUE(world->driver->MovePin(0, 0, 3, &err)) << err;
             EXPECT_TRUE(world->driver->MovePin(5, 4, 6, &err)) << err;
             Frames(20);
             return std::string("TopUI.Replay");  // no limit on the level: it replays at once
         }},
        {"after a difficulty change",
         [&] {
             Start(kTarget);
             SetDifficulty(1);
             PlayFromHome(kTarget);  // Level 5_0
             std::string err;
             EXPECT_TRUE(world->driver->MovePin(2, 2, 3, &err)) << err;
             GiveUp();
             SetDifficulty(0);
             return std::string("HomeManager.PlayButton");
         }},
    };
    for (const History& hist : histories) {
        SCOPED_TRACE(hist.name);
        const std::string last = hist.lead();
        if (HasFatalFailure()) return;
        ASSERT_EQ(DataManager::data.currentLevel, kTarget);
        EXPECT_EQ(EnterAndHash(last), fresh);
        EXPECT_EQ(Scene().voraManager->ropes.size(), 3u);
    }
}

}  // namespace
