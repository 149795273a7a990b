// Everything that touches the game's scene lives in this file.
#include "GameHarness.h"

#include <filesystem>
#include <functional>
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
#include "progression/LifeSystem.h"
#include "progression/HomeManager.h"
#include "progression/PopupManager.h"
#include "progression/ProgressionStatics.h"
#include "progression/TopUI.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"
#include "scene/GameplayWorld.h"
#include "scene/ProgressionSceneBuilder.h"

namespace plexo::levels {
namespace {

// One isolated run of a single level. Building a Session creates a new world, points the game's
// static settings at the wanted file and loads it; Settle and Replay then drive it frame by frame.
// The settings it writes are process-wide and stay set after the Session is gone.
struct Session {
    GameplayWorld world;  // a fresh world, as plexo-sim starts one
    // scene and driver are borrowed from world. Members initialise in the order they are declared,
    // so world has to stay above them.
    GameScene* scene = world.scene.get();
    GameplayDriver* driver = world.driver.get();
    long long frames = 1;  // the game manager's first

    // The level root, the difficulty and the current level must be in place before
    // LoadLevelSequence, since the game chooses the file itself and is told nothing at that call.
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
    // An empty rope list counts as not collected, so a level that built no ropes cannot pass as
    // won.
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
    // The rating prompt counts as a win here because it can come up ahead of the win popup, and
    // Replay does not click through it.
    bool WinShown() const { return PopupManager::IsOpen(PopupType::Win) || PopupManager::IsOpen(PopupType::Rate); }
    bool TimeOutShown() const { return PopupManager::IsOpen(PopupType::TimeOut); }
};

}  // namespace

// Compares the replay with the limits in the record passed in. Reaching a limit exactly still
// passes: with a MoveCount of 12, 12 moves pass and 13 fail. A limit whose Has flag is off is
// ignored.
bool ReplayResult::Passed(const LevelCreatorSaveData& r) const {
    if (!loaded || !won || collectedWithoutMove || timedOut) return false;
    if (r.HasMoveCount && movesUsed > r.MoveCount) return false;
    if (r.HasTimeLimit && secondsToWin > r.TimeLimit) return false;
    return true;
}

// Creates the folder Settle writes into. An existing folder is fine; one that cannot be created
// throws from the constructor.
GameHarness::GameHarness(std::string workDir) : workDir_(std::move(workDir)) {
    std::filesystem::create_directories(workDir_ + "/Levels");
}

GameHarness::~GameHarness() = default;

// Returns an empty string on success and the reason otherwise. Callers must test that string, not
// the size of out: a load error leaves out as it was, a missing actor leaves it partly filled, and
// a rope collected while settling is reported after out is complete.
std::string GameHarness::Settle(const LevelCreatorSaveData& record, float seconds, std::vector<Shape>& out) {
    {
        // The inner scope closes the stream, so the record is fully on disk before Session reads
        // it. Each call overwrites the same file, and its name has to match the level 2,
        // difficulty 0 requested below.
        std::ofstream f(workDir_ + "/Levels/Level 2.json", std::ios::binary | std::ios::trunc);
        f << RecordJson(record);
    }
    Session s(workDir_, 2, 0);
    if (!LevelAssets::LastError().empty()) return LevelAssets::LastError();
    // Only the solver's part is wanted here: no collection passes while the
    // ropes are still in the air (a rope dropping onto the padlock is not yet
    // resting on it).
    GameManager::gameState(GameState::Idle);
    // Sixty frames make one second, and the added half rounds to the nearest frame: 0.33 s gives
    // 19.8, then 20.3, so 20 frames.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    // The threshold is written again before each frame because the game's own change arrives
    // partway through a longer run and would undo a single setting made up front.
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
        // Particle 0 is skipped: points 0 to 24 come from particles 1 to 25.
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

// An error before loaded is set means the wrong level or none came up. Later errors leave loaded
// true and won false. Once error is set, the remaining moves and the wait for the win are skipped,
// but gameSeconds is still filled in.
ReplayResult GameHarness::Replay(const std::string& root, const LevelFile& f, const std::vector<Move>& moves,
                                 float secondsPerMove) {
    ReplayResult res;
    Session s(root, f.number, f.Difficulty());
    const LevelCreatorData* data = LevelManager::levelData.get();
    if (!LevelAssets::LastError().empty() || !data) {
        res.error = LevelAssets::LastError().empty() ? "level not loaded" : LevelAssets::LastError();
        return res;
    }
    // The game makes its own choice from number and difficulty, so the name proves which file was
    // opened: number 12 with variant V1 has to give "Levels/Level 12_1".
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
    // Negative means no move has started. With an empty plan it stays so, and secondsToWin keeps
    // its 0.
    double firstPick = -1;
    for (std::size_t i = 0; i < moves.size() && res.error.empty(); ++i) {
        const Move& m = moves[i];
        // Taken before the pin moves, so any game time the move itself uses counts towards
        // secondsPerMove and towards secondsToWin.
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
        // A plan may finish early: if the seventh of nine moves collects the last rope, the other
        // two are not made.
        if (s.AllCollected()) break;
        while (s.Time() - start < secondsPerMove && !s.TimeOutShown() && !s.WinShown()) s.Frames(1);
        // Recorded at once, because a later move that reports an error skips the block after the
        // loop, where the popup is checked again.
        if (s.TimeOutShown()) res.timedOut = true;
    }
    if (res.error.empty()) {
        // Gives the game up to 600 frames, ten seconds, to collect the last ropes and show a
        // result.
        for (int i = 0; i < 10 * 60 && !s.WinShown() && !s.TimeOutShown(); ++i) s.Frames(1);
        // Both signs are required: the popup shows that the game declared a win, the ropes that
        // the board was really cleared.
        res.won = s.WinShown() && s.AllCollected();
        res.timedOut = res.timedOut || s.TimeOutShown();
        // Measured to the end of the wait, so it includes the delay before the popup. It is filled
        // in for a lost run too and is a time to win only when won is true.
        if (firstPick >= 0) res.secondsToWin = s.Time() - firstPick;
        // With a move limit the game's own counter replaces the count kept above. It holds the
        // moves left, so a limit of 12 with 3 left gives 9 used.
        if (top && data->saveData.HasMoveCount) res.movesUsed = data->saveData.MoveCount - top->moves();
        // "0 ropes left uncollected" is possible: all ropes were collected, but no win popup
        // appeared within the wait.
        if (!res.won)
            res.error = res.timedOut ? "time or moves ran out"
                                     : std::to_string(s.Ropes().size() - static_cast<std::size_t>(s.Collected())) +
                                           " ropes left uncollected";
    }
    res.gameSeconds = s.Time() - t0;
    return res;
}

namespace {

// The game as a player meets it: the full screens, the shipped settings that
// shape the flow (back-home mode, the rating prompt), the file's own limits.
struct FlowWorld {
    std::unique_ptr<GameplayWorld> world;
    GameScene* scene = nullptr;

    // Unlike Session, this does not call for a level load itself; PlaySequence opens levels
    // through the Play button.
    FlowWorld(const std::string& root, int level, int difficulty) {
        world = std::make_unique<GameplayWorld>(level, GameplayWorld::Screens::Full);
        scene = world->scene.get();
        LevelAssets::SetLevelRoot(root);
        auto& cfg = GameManager::generalConfig;
        cfg.difficult_level = difficulty;
        cfg.swap_config.clear();
        cfg.time_config.clear();
        cfg.back_home.on = true;
        cfg.rating_config.level_show = 5;
        cfg.rating_config.show_each = 10;
        cfg.rating_config.on = true;
        // The difficulty is held in the config, in the player data and by the home screen, and all
        // three are given the same value.
        DataManager::data.difficult_level = difficulty;
        if (world->home) world->home->SetupDifficultLevel(difficulty);
    }
    void Frames(int n) { world->driver->Frames(n); }
    // The condition is tested before each frame, so one that already holds costs no game time. The
    // last call catches a condition met on the final frame.
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
        return done();
    }
    bool Click(const std::string& key) { return world->Click(key); }
    static double Time() { return engine::Time::timeAsDouble(); }
    const std::vector<Vora*>& Ropes() const { return scene->voraManager->ropes; }
    int Collected() const {
        int n = 0;
        for (Vora* r : Ropes()) n += r->isCompleted;
        return n;
    }
    bool AllCollected() const { return !Ropes().empty() && Collected() == static_cast<int>(Ropes().size()); }
    static bool Open(PopupType t) { return PopupManager::IsOpen(t); }
    // A booster unlock on opening (levels 8, 15, 730, ...): claim it and try
    // the booster as its tutorial asks, until the level is in play.
    bool ClearOpeningPopups() {
        // Each round takes at most one action and then runs 30 frames for the game to react, which
        // bounds the whole wait at 1200 frames, or 20 seconds.
        for (int k = 0; k < 40; ++k) {
            if (GameManager::gameState() == GameState::Play && PopupManager::OpenPopups().empty()) return true;
            if (Open(PopupType::UnlockItem)) {
                Click("UnlockItemPopup.Claim");
            } else if (GameManager::gameState() == GameState::UseItem) {
                // Presses the first booster that accepts a press and stops there; the next round
                // looks at the state afresh.
                for (const char* b : {"ItemBase.OnClick Scissors", "ItemBase.OnClick Freeze", "ItemBase.OnClick Shuffle",
                                      "ItemBase.OnClick Moves"})
                    if (world->Pressable(b)) {
                        Click(b);
                        break;
                    }
            }
            Frames(30);
        }
        // Checked once more because the frames of the last round may have brought the level into
        // play.
        return GameManager::gameState() == GameState::Play && PopupManager::OpenPopups().empty();
    }
};

}  // namespace

// Won levels share one world, so whatever the game carries from one level to the next is
// exercised, which separate Replay calls cannot do. Each level adds exactly one result, either
// through fail or after its win.
std::vector<ReplayResult> GameHarness::PlaySequence(const std::string& root, int difficulty,
                                                    const std::vector<SequenceLevel>& levels, float secondsPerMove) {
    std::vector<ReplayResult> out;
    std::unique_ptr<FlowWorld> w;
    for (const SequenceLevel& lv : levels) {
        ReplayResult res;
        const LevelFile& f = lv.file;
        // Built on first use and again after a reset. The old world is gone by then, so two never
        // share the game's process-wide state.
        if (!w) w = std::make_unique<FlowWorld>(root, f.number, difficulty);
        // Leaves w null, so each call must be followed by continue. The reason is taken by value,
        // which lets res.error itself be passed in.
        auto fail = [&](std::string why) {
            res.error = std::move(why);
            out.push_back(res);
            w.reset();  // the next level starts a new run
        };
        if (!w->RunUntil([&] { return w->world->Pressable("HomeManager.PlayButton"); }, 60 * 30)) {
            fail("the home screen did not come up");
            continue;
        }
        // Hearts are not what is checked here: never out of them.
        DataManager::data.currentLevel = f.number;
        DataManager::data.lives = 5;
        LifeSystem::totalLives(5);
        // Read before the click, since ropes and level data from the previous level may still be
        // present. Only a higher build count shows that a new level was opened.
        const std::uint64_t builds = w->scene->voraManager->builds;
        w->Click("HomeManager.PlayButton");
        if (!w->RunUntil([&] { return w->scene->voraManager->builds > builds; }, 60 * 10)) {
            fail("Play opened no level");
            continue;
        }
        // The 100 steps waited for below are counted from the build, so time spent under the cover
        // and on opening popups is part of them.
        const long long built = engine::Engine::physicsStepCount();
        const LevelCreatorData* data = LevelManager::levelData.get();
        if (!LevelAssets::LastError().empty() || !data || data->name != "Levels/" + f.Name()) {
            fail(!LevelAssets::LastError().empty() ? LevelAssets::LastError()
                                                   : "the game loaded " + (data ? data->name : std::string("nothing")) +
                                                         " for " + f.Name());
            continue;
        }
        res.loaded = true;
        const double t0 = w->Time();
        // The cover lifts; a booster unlock is claimed; the level is looked at
        // for at least as long as a first run's check gives it (120 frames).
        if (!w->RunUntil([] { return !PopupManager::IsOpen(PopupType::ChangeScene); }, 60 * 10) ||
            !w->ClearOpeningPopups()) {
            fail("the level did not come into play");
            continue;
        }
        while (engine::Engine::physicsStepCount() - built < 100) w->Frames(1);
        if (w->Collected() > 0) {
            res.collectedWithoutMove = true;
            res.error = "ropes collected before any move";
        }
        double firstPick = -1;
        for (std::size_t i = 0; i < lv.moves.size() && res.error.empty(); ++i) {
            const Move& m = lv.moves[i];
            const double start = w->Time();
            if (firstPick < 0) firstPick = start;
            std::string err;
            if (!w->world->driver->MovePin(m.pin, m.to.c, m.to.r, &err)) {
                res.error = "move " + std::to_string(i + 1) + ": " + err;
                break;
            }
            ++res.movesUsed;
            if (w->AllCollected()) break;
            while (w->Time() - start < secondsPerMove && !w->Open(PopupType::TimeOut) && !w->Open(PopupType::Win) &&
                   !w->Open(PopupType::Rate))
                w->Frames(1);
            if (w->Open(PopupType::TimeOut)) res.timedOut = true;
        }
        if (res.error.empty()) {
            auto ended = [&] { return w->Open(PopupType::Win) || w->Open(PopupType::Rate) || w->Open(PopupType::TimeOut); };
            w->RunUntil(ended, 10 * 60);
            // Taken before the rating prompt is dismissed, so the time spent closing it is not
            // charged to the player.
            if (firstPick >= 0) res.secondsToWin = w->Time() - firstPick;
            // The rating prompt comes first on some levels; "later" leads to the win.
            if (w->Open(PopupType::Rate)) {
                w->RunUntil([&] { return w->world->Pressable("Rate.ClosePopup"); }, 60 * 5);
                w->Click("Rate.ClosePopup");
                w->RunUntil([&] { return w->Open(PopupType::Win); }, 60 * 5);
            }
            // The rating prompt was closed above, so here the win popup itself must be open, which
            // is stricter than Replay.
            res.won = w->Open(PopupType::Win) && w->AllCollected();
            res.timedOut = res.timedOut || w->Open(PopupType::TimeOut);
            if (data->saveData.HasMoveCount && w->world->topUI)
                res.movesUsed = data->saveData.MoveCount - w->world->topUI->moves();
            if (!res.won)
                res.error = res.timedOut ? "time or moves ran out"
                                         : std::to_string(w->Ropes().size() - static_cast<std::size_t>(w->Collected())) +
                                               " ropes left uncollected";
        }
        res.gameSeconds = w->Time() - t0;
        if (trace_)
            std::fprintf(stderr, "sequence d%d %s: %s\n", difficulty, f.Name().c_str(),
                         res.error.empty() ? "won" : res.error.c_str());
        if (!res.won) {
            fail(res.error);
            continue;
        }
        // Stored before Continue is pressed: if the way home fails, this win still stands and only
        // the world is dropped.
        out.push_back(res);
        // On to the next level: Continue, once the reward has been counted.
        if (!w->RunUntil([&] { return w->world->Pressable("WinPopup.Continue"); }, 60 * 10) ||
            !w->Click("WinPopup.Continue"))
            w.reset();
    }
    return out;
}

}  // namespace plexo::levels
