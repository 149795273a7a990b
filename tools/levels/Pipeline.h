#pragma once
// Generating and verifying one level file.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Curve.h"
#include "GameHarness.h"
#include "Generator.h"
#include "Planner.h"

namespace plexo::levels {

struct LevelInfo {
    std::string file;
    int mapId = 0, ropes = 0, pins = 0;
    unsigned mechanics = 0;
    int solution = 0;
    std::string moves;  // "pin>c.r pin>c.r ..."
    bool hasMoveCount = false, hasTimeLimit = false;
    int moveCount = 0, timeLimit = 0;
    bool passed = false;
    std::string error;
    int attempts = 0;
    double verifySeconds = 0;  // wall time of the replay
    double gameSeconds = 0;    // game time of the replay
    double secondsToWin = 0;
    std::string CsvRow() const;
    static std::string CsvHeader();
    static bool FromCsv(const std::string& line, LevelInfo& out);
};

// The folder holding Levels/ for a --out/--dir that ends in Levels.
std::string AssetsRootOf(const std::string& levelsDir);

// Generates the file into levelsDir and keeps it only once the game has
// replayed its plan to a win. harderThan: for a "_1" file, the info of its
// "_0" file (it must come out harder); salt changes the draw (duplicates);
// salts 101 … 199 ask for less (the last fresh draws of a file that failed).
LevelInfo GenerateFile(const LevelFile& f, std::uint64_t seed, const std::string& levelsDir, GameHarness& game,
                       const LevelInfo* harderThan = nullptr, int salt = 0);

// The board for a target: up to `budget` draws, the first whose plan needs
// the target's moves, else the one whose plan is longest; none below `floor`.
std::optional<struct Candidate> DrawBoard(const FileTarget& t, const LevelFile& f, std::uint64_t seed, int salt,
                                          int& draws, int floor, int budget);

// Layouts and tangle shapes the boards drawn from now on must not repeat
// (none: no check). Keys are LevelMeasures' layoutKey and ropesKey.
struct Avoid {
    std::set<std::string> keys;
    std::set<std::string> exact;  // Layout::Key of the same: all a 4 × 6 board is held to (it has few)
    std::map<std::string, std::size_t> shapes;  // files holding each tangle shape
    std::size_t shapeCap = 0;                   // a shape held this often is taken
};
void SetAvoid(const Avoid* avoid);

// What a file drawn again to meet the content's goal must hold, over what
// the curve asks of it (0 / -1: as the curve asks). Set for the files drawn
// from now on (none: the curve alone).
struct Tweak {
    int minPlan = 0;    // the plan must need at least this many moves
    int maxPlan = -1;   // … and no more than this
    bool parking = false;
    bool spread = false;
    int attempts = 0;   // tries in the solver before giving up (0: as usual)
    // A board to work from instead of fresh draws: grow > 0 lays up to that
    // many ropes more across its knot, grow < 0 takes up to that many out.
    const Layout* from = nullptr;
    int grow = 0;
    bool relayOnly = false;  // grow > 0: re-lay that many ropes, add none
};
void SetTweak(const Tweak* tweak);

// The limits, from the plan and from the time a replay at a player's pace took.
int MoveSlack(const LevelFile& f, int planLength);
int TimeLimitFor(const LevelFile& f, double measuredSeconds);

// Reads the file as the game would, plans it and replays the plan.
LevelInfo VerifyFile(const LevelFile& f, const std::string& levelsDir, GameHarness& game);

// The picture and the plan of a stored file (for the report and checks).
bool ReadLayout(const std::string& path, Layout& out, std::string& error);

// The plan verify replays for a stored file; false with a reason when there is none.
bool PlanFile(const LevelFile& f, const std::string& levelsDir, std::vector<Move>& out, std::string& error);

std::string MovesText(const std::vector<Move>& moves);

}  // namespace plexo::levels
