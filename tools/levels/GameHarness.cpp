// Everything that touches the game's scene lives in this file.
#include "GameHarness.h"

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <memory>

#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/LevelAssets.h"
#include "game/LevelManager.h"
#include "game/Pin.h"
#include "game/Vora.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ResetRegistry.h"
#include "platform/engine/Time.h"
#include "progression/DataManager.h"
#include "progression/HomeManager.h"
#include "progression/PopupManager.h"
#include "progression/ProgressionStatics.h"
#include "progression/TopUI.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"
#include "scene/GameplayWorld.h"

namespace plexo::levels {
namespace {

struct Session {
    GameplayWorld world;  // a fresh world, as plexo-sim starts one
    GameScene* scene = world.scene.get();
    GameplayDriver* driver = world.driver.get();
    long long frames = 1;  // the game manager's first

    Session(const std::string& root, int level, int difficulty) {
        LevelAssets::SetLevelRoot(root);
        // The file's own limits: no remote swaps or time overrides.
        GameManager::generalConfig.difficult_level = difficulty;
        GameManager::generalConfig.swap_config.clear();
        GameManager::generalConfig.time_config.clear();
        DataManager::data.currentLevel = level;
        scene->gameController->node()->SetActive(true);
        GameplayController::LoadLevelSequence();
    }
    void Frames(int n) {
        driver->Frames(n);
        frames += n;
    }
    static double Time() { return engine::Time::timeAsDouble(); }
    const std::vector<Vora*>& Ropes() const { return scene->voraManager->ropes; }
    bool AllCollected() const {
        for (Vora* r : Ropes())
            if (!r->isCompleted) return false;
        return !Ropes().empty();
    }
    int Collected() const {
        int n = 0;
        for (Vora* r : Ropes()) n += r->isCompleted;
        return n;
    }
    bool WinShown() const { return PopupManager::IsOpen(PopupType::Win) || PopupManager::IsOpen(PopupType::Rate); }
    bool TimeOutShown() const { return PopupManager::IsOpen(PopupType::TimeOut); }
};

}  // namespace

bool ReplayResult::Passed(const LevelCreatorSaveData& r) const {
    if (!loaded || !won || collectedWithoutMove || timedOut) return false;
    if (r.HasMoveCount && movesUsed > r.MoveCount) return false;
    if (r.HasTimeLimit && secondsToWin > r.TimeLimit) return false;
    return true;
}

GameHarness::GameHarness(std::string workDir) : workDir_(std::move(workDir)) {
    std::filesystem::create_directories(workDir_ + "/Levels");
}

GameHarness::~GameHarness() = default;

std::string GameHarness::Settle(const LevelCreatorSaveData& record, float seconds, std::vector<Shape>& out) {
    {
        std::ofstream f(workDir_ + "/Levels/Level 2.json", std::ios::binary | std::ios::trunc);
        f << RecordJson(record);
    }
    Session s(workDir_, 2, 0);
    if (!LevelAssets::LastError().empty()) return LevelAssets::LastError();
    // Only the solver's part is wanted here: no collection passes while the
    // ropes are still in the air (a rope dropping onto the padlock is not yet
    // resting on it).
    GameManager::gameState(GameState::Idle);
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) {
        // Keep every rope simulated: the game puts the solver to sleep 1.5 s
        // after a build, before a tall drop has come to rest.
        s.scene->solver->SetSleepThreshold(0.005f);
        s.Frames(1);
    }
    out.clear();
    for (Vora* rope : s.Ropes()) {
        const rope::Rope* r = rope->Actor();
        if (!r) return "rope without a solver actor";
        Shape sh;
        for (int k = 0; k < 25; ++k) sh.push_back(r->Position(k + 1));
        out.push_back(std::move(sh));
    }
    if (trace_) {
        for (Vora* r : s.Ropes())
            std::fprintf(stderr, "  settled rope %d free %d stuck %d done %d crosses %d\n", r->Id(), r->isFree, r->isStuck,
                         r->isCompleted, s.scene->voraManager->CheckVoraStuck(*r));
        std::fprintf(stderr, "  state %d\n", static_cast<int>(GameManager::gameState()));
    }
    if (s.Collected() > 0) return "a rope was collected while settling";
    return {};
}

ReplayResult GameHarness::Replay(const std::string& root, const LevelFile& f, const std::vector<Move>& moves,
                                 float secondsPerMove) {
    ReplayResult res;
    Session s(root, f.number, f.Difficulty());
    const LevelCreatorData* data = LevelManager::levelData.get();
    if (!LevelAssets::LastError().empty() || !data) {
        res.error = LevelAssets::LastError().empty() ? "level not loaded" : LevelAssets::LastError();
        return res;
    }
    if (data->name != "Levels/" + f.Name()) {
        res.error = "the game loaded " + data->name + " for " + f.Name();
        return res;
    }
    res.loaded = true;
    TopUI* top = s.world.topUI;
    const double t0 = s.Time();
    // Let the level settle as a player looks at it; nothing may go by itself.
    s.Frames(120);
    if (s.Collected() > 0) {
        res.collectedWithoutMove = true;
        res.error = "ropes collected before any move";
    }
    if (trace_) {
        for (Vora* r : s.Ropes()) {
            std::fprintf(stderr, "  start rope %d free %d crosses %d rest %.2f len %.2f:", r->Id(), r->isFree,
                         s.scene->voraManager->CheckVoraStuck(*r), r->RestLength(), r->CurrentLength());
            if (const rope::Rope* a = r->Actor())
                for (int k = 0; k < a->ActiveCount(); k += 2)
                    std::fprintf(stderr, " (%.2f %.2f %.2f)", a->Position(k).x, a->Position(k).y, a->Position(k).z);
            std::fprintf(stderr, "\n");
        }
    }
    double firstPick = -1;
    for (std::size_t i = 0; i < moves.size() && res.error.empty(); ++i) {
        const Move& m = moves[i];
        const double start = s.Time();
        if (firstPick < 0) firstPick = start;
        std::string err;
        if (!s.driver->MovePin(m.pin, m.to.c, m.to.r, &err)) {
            res.error = "move " + std::to_string(i + 1) + ": " + err;
            break;
        }
        ++res.movesUsed;
        if (trace_) {
            std::fprintf(stderr, "after move %zu (pin %d -> %d,%d) t=%.2f\n", i + 1, m.pin, m.to.c, m.to.r, s.Time());
            for (Vora* r : s.Ropes())
                std::fprintf(stderr, "  rope %d free %d stuck %d done %d crosses %d rest %.2f len %.2f\n", r->Id(),
                             r->isFree, r->isStuck, r->isCompleted, s.scene->voraManager->CheckVoraStuck(*r),
                             r->RestLength(), r->CurrentLength());
            for (Pin* p : s.scene->pinManager->pins)
                std::fprintf(stderr, "  pin %d at %.2f,%.2f shown %d\n", p->Id(), p->localPosition().x,
                             p->localPosition().z, p->shown());
        }
        if (s.AllCollected()) break;
        while (s.Time() - start < secondsPerMove && !s.TimeOutShown() && !s.WinShown()) s.Frames(1);
        if (s.TimeOutShown()) res.timedOut = true;
    }
    if (res.error.empty()) {
        for (int i = 0; i < 10 * 60 && !s.WinShown() && !s.TimeOutShown(); ++i) s.Frames(1);
        res.won = s.WinShown() && s.AllCollected();
        res.timedOut = res.timedOut || s.TimeOutShown();
        if (firstPick >= 0) res.secondsToWin = s.Time() - firstPick;
        if (top && data->saveData.HasMoveCount) res.movesUsed = data->saveData.MoveCount - top->moves();
        if (!res.won)
            res.error = res.timedOut ? "time or moves ran out"
                                     : std::to_string(s.Ropes().size() - static_cast<std::size_t>(s.Collected())) +
                                           " ropes left uncollected";
    }
    res.gameSeconds = s.Time() - t0;
    return res;
}

}  // namespace plexo::levels
