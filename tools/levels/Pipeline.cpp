#include "Pipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Generator.h"
#include "Measures.h"
#include "RecordIO.h"
#include "game/LevelRecordJson.h"

namespace plexo::levels {
namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    Random r(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull));
    return r.Next();
}

void Fill(LevelInfo& info, const Layout& l, const std::vector<Move>& plan) {
    info.mapId = l.board.mapId;
    info.ropes = static_cast<int>(l.ropes.size());
    info.pins = static_cast<int>(l.pins.size());
    info.mechanics = MechanicsOf(l);
    info.solution = static_cast<int>(plan.size());
    info.moves = MovesText(plan);
    info.hasMoveCount = l.hasMoveCount;
    info.moveCount = l.moveCount;
    info.hasTimeLimit = l.hasTimeLimit;
    info.timeLimit = l.timeLimit;
}


}  // namespace

std::string MovesText(const std::vector<Move>& moves) {
    std::string s;
    for (const Move& m : moves) {
        if (!s.empty()) s += " ";
        s += std::to_string(m.pin) + ">" + std::to_string(m.to.c) + "." + std::to_string(m.to.r);
    }
    return s;
}

std::string AssetsRootOf(const std::string& levelsDir) {
    return std::filesystem::path(levelsDir).lexically_normal().parent_path().string();
}

std::string LevelInfo::CsvHeader() {
    return "file,board,ropes,pins,mechanics,solution_length,solution,move_limit,time_limit,verified,"
           "verify_seconds,game_seconds,seconds_to_win,attempts,error";
}

std::string LevelInfo::CsvRow() const {
    std::ostringstream o;
    o << file << "," << (mapId + 3) << "x" << (mapId + 5) << "," << ropes << "," << pins << ","
      << (mechanics ? MechanicNames(mechanics) : "none") << "," << solution << "," << moves << ","
      << (hasMoveCount ? std::to_string(moveCount) : "") << "," << (hasTimeLimit ? std::to_string(timeLimit) : "")
      << "," << (passed ? "pass" : "FAIL") << "," << verifySeconds << "," << gameSeconds << "," << secondsToWin << ","
      << attempts << "," << error;
    return o.str();
}

bool LevelInfo::FromCsv(const std::string& line, LevelInfo& out) {
    std::vector<std::string> f;
    std::string cur;
    for (char c : line) {
        if (c == ',') {
            f.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    f.push_back(cur);
    if (f.size() < 15 || f[0] == "file") return false;
    LevelInfo i;
    i.file = f[0];
    i.mapId = std::atoi(f[1].c_str()) - 3;
    i.ropes = std::atoi(f[2].c_str());
    i.pins = std::atoi(f[3].c_str());
    i.mechanics = MechanicBits(f[4]);
    i.solution = std::atoi(f[5].c_str());
    i.moves = f[6];
    i.hasMoveCount = !f[7].empty();
    i.moveCount = std::atoi(f[7].c_str());
    i.hasTimeLimit = !f[8].empty();
    i.timeLimit = std::atoi(f[8].c_str());
    i.passed = f[9] == "pass";
    i.verifySeconds = std::atof(f[10].c_str());
    i.gameSeconds = std::atof(f[11].c_str());
    i.secondsToWin = std::atof(f[12].c_str());
    i.attempts = std::atoi(f[13].c_str());
    i.error = f[14];
    out = i;
    return true;
}

bool ReadLayout(const std::string& path, Layout& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    LevelCreatorSaveData rec;
    error = ParseLevelRecord(ss.str(), rec);
    if (error.empty()) error = ValidateLevelRecord(rec);
    if (error.empty()) error = FromRecord(rec, out);
    return error.empty();
}

namespace {
const Avoid* gAvoid = nullptr;

bool Repeats(const LevelMeasures& m, const Layout& l) {
    if (!gAvoid) return false;
    if (gAvoid->exact.count(l.Key())) return true;
    if (gAvoid->keys.count(m.layoutKey) || gAvoid->keys.count(m.ropesKey)) return true;
    // The smallest board's two- and three-rope crossings are few, and the
    // same small shapes turn up inside the big knots later on: held to the
    // shapes' cap as well, the first ten finds no board. Its layouts are
    // still kept apart; its shapes are counted before every other file's.
    if (l.board.mapId == 1) return false;
    for (const std::string& s : m.tangleShapes)
        if (auto it = gAvoid->shapes.find(s); it != gAvoid->shapes.end() && it->second >= gAvoid->shapeCap) return true;
    return false;
}
}  // namespace

void SetAvoid(const Avoid* avoid) { gAvoid = avoid; }

namespace {
const Tweak* gTweak = nullptr;
}
void SetTweak(const Tweak* tweak) { gTweak = tweak; }

std::optional<Candidate> DrawBoard(const FileTarget& t, const LevelFile& f, std::uint64_t seed, int salt, int& draws,
                                   int floor, int budget) {
    // How far a plan is from what the target asks: 0 is a fit; a move too
    // few or too many counts more than a missing parking move.
    auto miss = [&](int len, bool parking) {
        int m = 0;
        if (len < t.minPlan) m += 10 * (t.minPlan - len);
        if (t.maxPlan > 0 && len > t.maxPlan) m += 10 * (len - t.maxPlan);
        if (t.wantParking && !parking) m += 5;
        return m;
    };
    std::optional<Candidate> best;
    int bestMiss = 1 << 30;
    for (int k = 0; k < budget; ++k) {
        Random rng(Mix(Mix(seed, static_cast<std::uint64_t>(f.number * 4 + f.Difficulty())),
                       static_cast<std::uint64_t>(draws++) + static_cast<std::uint64_t>(salt) * 1000003ull));
        std::optional<Candidate> c;
        if (gTweak && gTweak->from && gTweak->grow != 0) {
            const int by = rng.Range(1, std::abs(gTweak->grow));
            if (gTweak->grow < 0) c = TryLighten(*gTweak->from, t, rng, by);
            else if (gTweak->relayOnly) c = TryRelay(*gTweak->from, t, rng, by);
            // A knot with no room for one more rope may still take one laid anew.
            else if (!(c = TryDeepen(*gTweak->from, t, rng, by))) c = TryRelay(*gTweak->from, t, rng, by);
        } else {
            c = TryLayout(t, rng);
        }
        if (!c) continue;
        const int len = static_cast<int>(c->plan.moves.size());
        if (len < floor) continue;
        // Outside breathers and lessons nothing after the first fifty is
        // solved in two moves or fewer.
        if (f.number > 50 && !t.breather && !t.teaches && len <= 2) continue;
        const LevelMeasures measures = Measure(c->layout, c->plan.moves);
        if (!t.tutorial && Repeats(measures, c->layout)) continue;
        const int m = miss(len, measures.parking);
        if (m < bestMiss) {
            bestMiss = m;
            best = std::move(c);
        }
        if (bestMiss == 0) break;
    }
    return best;
}

int MoveSlack(const LevelFile& f, int len) {
    // Room to spare early on, little at the end, less in the harder variants.
    const double x = std::min(1.0, (f.number - 1) / 949.0 + 0.15 * f.Difficulty());
    return std::max(1, static_cast<int>(std::lround(len * (0.8 - 0.6 * x))));
}

int TimeLimitFor(const LevelFile& f, double measured) {
    const double x = std::min(1.0, (f.number - 1) / 949.0 + 0.15 * f.Difficulty());
    const double limit = measured * (2.0 - 0.75 * x) + 5;
    return static_cast<int>(std::ceil(limit / 5.0) * 5.0);
}

LevelInfo GenerateFile(const LevelFile& f, std::uint64_t seed, const std::string& levelsDir, GameHarness& game,
                       const LevelInfo* harderThan, int salt) {
    LevelInfo info;
    info.file = f.Name();
    const std::string path = levelsDir + "/" + f.Name() + ".json";
    // A file drawn again is put back as it was when no new board is found.
    std::optional<std::string> before;
    if (std::filesystem::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        before = ss.str();
    }
    FileTarget base = TargetOf(f, seed);
    // The last fresh draws of a file that kept failing ask for less: small
    // tangles side by side, as the board allows.
    const bool relaxed = salt >= 101 && salt < 200;
    if (relaxed && !base.tutorial) {
        base.knot = base.longRopes = false;
        base.minPlan = std::max(1, base.minPlan - 3);
    }
    int physicsTries = harderThan ? 96 : 64;
    // A harder variant needs at least its partner's moves, "_1" more.
    int floor = 1;
    if (gTweak && !base.tutorial) {
        if (gTweak->minPlan > 0) base.minPlan = floor = gTweak->minPlan;
        if (gTweak->maxPlan >= 0) base.maxPlan = gTweak->maxPlan;
        if (gTweak->parking) base.wantParking = true;
        if (gTweak->spread) base.spread = true;
        if (gTweak->attempts > 0) physicsTries = gTweak->attempts;
        // About as many ropes as the curve gives a plan of that length.
        const double perMove = f.number > 500 ? 0.85 : 0.75;
        const int fewest = (base.mechanics & kMultiRopePins) ? 3 : 2;
        if (gTweak->maxPlan > 0)
            base.ropes = std::max(fewest, std::min(base.ropes, static_cast<int>(std::lround(perMove * gTweak->maxPlan + 1.5))));
        if (gTweak->minPlan > 0)
            base.ropes = std::max(base.ropes, std::min(MaxRopes(base.mapId),
                                                       static_cast<int>(std::lround(perMove * gTweak->minPlan + 1.5))));
    }
    // In the first ten the limit the file below lacks makes it harder, so
    // as many moves as that file suffice.
    if (harderThan && harderThan->passed && !relaxed)
        floor = std::max(floor, harderThan->solution + (f.variant == Variant::V1 && f.number > 10 ? 1 : 0));
    int draws = 0;
    for (int attempt = 0; attempt < physicsTries; ++attempt) {
        FileTarget t = base;
        // A padlock the solver keeps failing to rest a rope on gives way to a
        // plain board late on (never on the level that teaches it).
        if (attempt >= 48 && !t.teaches) t.mechanics &= ~static_cast<unsigned>(kPadlock);
        // A board that keeps failing in the solver gets a rope fewer and asks
        // for fewer moves.
        const int fewest = (t.mechanics & kMultiRopePins) ? 3 : 2;
        if (!t.tutorial) {
            t.ropes = std::max(fewest, t.ropes - attempt / 12);
            t.minPlan = std::max(1, t.minPlan - attempt / 8);
            if (attempt >= 16 && !(gTweak && gTweak->parking)) t.wantParking = false;
        }
        // A floor out of reach comes down a move every few tries, late.
        const int attemptFloor = std::max(1, floor - std::max(0, attempt - 24) / 12);
        std::optional<Candidate> cand = DrawBoard(t, f, seed, salt, draws, attemptFloor, t.tutorial ? 50 : 1500);
        if (!cand) continue;
        info.attempts = attempt + 1;
        Layout& l = cand->layout;
        const int len = static_cast<int>(cand->plan.moves.size());
        SetLimits(l, f, len);
        // Timed files are first played with all the time in the world; the
        // limit is set from the time the replay took.
        if (l.hasTimeLimit) l.timeLimit = 3600;
        LevelInfo trial = info;
        Fill(trial, l, cand->plan.moves);
        // Let the ropes fall in the game's solver, then once more from where
        // they came to rest, so the stored shape is what the solver keeps.
        std::vector<Shape> shapes = DropShapes(l), settled;
        std::string err = game.Settle(ToRecord(l, shapes), 2.5f, settled);
        if (err.empty()) err = game.Settle(ToRecord(l, settled), 1.0f, shapes);
        if (!err.empty()) {
            info.error = err;
            continue;
        }
        // The solver must have laid the ropes as the picture says.
        std::vector<std::pair<int, int>> unclear;
        auto over = OverFromShapes(l, shapes, &unclear);
        std::sort(over.begin(), over.end());
        auto want = l.over;
        std::sort(want.begin(), want.end());
        if (!unclear.empty() || over != want) {
            info.error = "ropes settled in another order";
            continue;
        }
        auto write = [&] {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << RecordJson(ToRecord(l, shapes));
        };
        write();
        LevelInfo v = VerifyFile(f, levelsDir, game);
        if (v.passed && v.solution == trial.solution && l.hasTimeLimit) {
            l.timeLimit = TimeLimitFor(f, v.secondsToWin);
            write();
            v = VerifyFile(f, levelsDir, game);
        }
        v.attempts = attempt + 1;
        if (v.passed && v.solution == trial.solution) return v;
        info.error = v.error.empty() ? "plan changed on reload" : v.error;
        std::filesystem::remove(path);
    }
    info.passed = false;
    if (info.error.empty()) info.error = "no board found";
    if (before) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << *before;
    }
    // A file drawn again to stand apart from the others whose fresh draws
    // all repeat something (small boards, short plans have few layouts):
    // its own board with a rope or two laid anew is a layout of its own.
    Layout own;
    std::string ownErr;
    if (gAvoid && !gTweak && !base.tutorial && before && ReadLayout(path, own, ownErr)) {
        Tweak relay;
        relay.from = &own;
        relay.grow = 2;
        relay.relayOnly = true;
        relay.attempts = 16;
        SetTweak(&relay);
        LevelInfo again = GenerateFile(f, seed, levelsDir, game, harderThan, salt + 5557);
        SetTweak(nullptr);
        if (again.passed) return again;
    }
    return info;
}

bool PlanFile(const LevelFile& f, const std::string& levelsDir, std::vector<Move>& out, std::string& error) {
    Layout l;
    if (!ReadLayout(levelsDir + "/" + f.Name() + ".json", l, error)) return false;
    Rules rules(l, f.number == 1 ? TutorialRuleDef() : DefaultRuleDef());
    Plan plan = FindPlan(rules, f.number == 1);
    if (!plan.found || plan.moves.empty()) {
        error = plan.found ? "won with no move" : "no plan";
        return false;
    }
    out = plan.moves;
    return true;
}

LevelInfo VerifyFile(const LevelFile& f, const std::string& levelsDir, GameHarness& game) {
    LevelInfo info;
    info.file = f.Name();
    Layout l;
    std::string err;
    if (!ReadLayout(levelsDir + "/" + f.Name() + ".json", l, err)) {
        info.error = err;
        return info;
    }
    const RuleDef def = f.number == 1 ? TutorialRuleDef() : DefaultRuleDef();
    Rules rules(l, def);
    Plan plan = FindPlan(rules, f.number == 1);
    Fill(info, l, plan.moves);
    if (!plan.found) {
        info.error = "no plan";
        return info;
    }
    if (plan.moves.empty()) {
        info.error = "won with no move";
        return info;
    }
    const double t0 = Now();
    ReplayResult r = game.Replay(AssetsRootOf(levelsDir), f, plan.moves);
    info.verifySeconds = Now() - t0;
    info.gameSeconds = r.gameSeconds;
    info.secondsToWin = r.secondsToWin;
    LevelCreatorSaveData rec = ToRecord(l, std::vector<Shape>(l.ropes.size(), Shape(25)));
    info.passed = r.Passed(rec);
    info.error = r.error;
    if (r.won && !info.passed) {
        info.error = l.hasMoveCount && r.movesUsed > l.moveCount ? "over the move limit" : "over the time limit";
    }
    return info;
}

}  // namespace plexo::levels
