#pragma once
// The game itself, headless: the same scene plexo-sim runs (real level load,
// real solver, real rules), used to let ropes settle and to replay a plan as a
// player would. One harness per process: the game keeps process-wide state.
#include <string>
#include <vector>

#include "Curve.h"
#include "RecordIO.h"
#include "Rules.h"

namespace plexo::levels {

struct ReplayResult {
    bool loaded = false;
    bool won = false;
    bool collectedWithoutMove = false;
    bool timedOut = false;
    int movesUsed = 0;
    double secondsToWin = 0;  // game seconds from the first pick to the win
    double gameSeconds = 0;   // game seconds simulated in all
    std::string error;        // why it was not won
    bool Passed(const LevelCreatorSaveData& r) const;
};

class GameHarness {
public:
    // workDir: a private folder for the records being settled.
    explicit GameHarness(std::string workDir);
    ~GameHarness();

    // Builds the record's level in the game, lets the ropes fall for `seconds`
    // of game time with the solver kept awake, and returns each rope's 25
    // points as the game would store them (point k = actor particle k + 1).
    std::string Settle(const LevelCreatorSaveData& record, float seconds, std::vector<Shape>& out);

    // Plays the file `f` under assetsRoot (holding Levels/) through the game's
    // own file choice, waits, then makes the moves at a player's pace.
    ReplayResult Replay(const std::string& assetsRoot, const LevelFile& f, const std::vector<Move>& moves,
                        float secondsPerMove = 2.0f);

    // Plays `levels` one after the other at difficulty `difficulty` through the
    // game's own screens, as a player does: Play on the home screen, a booster
    // unlock claimed, the moves at a player's pace, the win, Continue (home, in
    // the shipped back-home mode), Play again. One result per level, in order.
    // A level that is not won ends that world; the next level opens in a new one.
    struct SequenceLevel {
        LevelFile file;
        std::vector<Move> moves;
    };
    std::vector<ReplayResult> PlaySequence(const std::string& assetsRoot, int difficulty,
                                           const std::vector<SequenceLevel>& levels, float secondsPerMove = 2.0f);

    void SetTrace(bool on) { trace_ = on; }  // rope and pin state after every move, on stderr

private:
    std::string workDir_;
    bool trace_ = false;
};

}  // namespace plexo::levels
