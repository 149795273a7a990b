#include "Pipeline.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Generator.h"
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

double Hardness(const LevelInfo& i) { return i.ropes + 0.5 * i.solution; }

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

LevelInfo GenerateFile(const LevelFile& f, std::uint64_t seed, const std::string& levelsDir, GameHarness& game,
                       const LevelInfo* harderThan, int salt) {
    LevelInfo info;
    info.file = f.Name();
    const std::string path = levelsDir + "/" + f.Name() + ".json";
    const FileTarget base = TargetOf(f, seed);
    const int physicsTries = harderThan ? 128 : 64;
    int draws = 0;
    for (int attempt = 0; attempt < physicsTries; ++attempt) {
        FileTarget t = base;
        // A padlock the solver keeps failing to rest a rope on gives way to a
        // plain board late on (never on the level that teaches it).
        if (attempt >= 48 && !t.teaches) t.mechanics &= ~static_cast<unsigned>(kPadlock);
        // A board that keeps failing in the solver gets a rope fewer.
        // The harder variant keeps its count longer: fewer ropes would make it
        // no harder than its partner.
        const int fewest = (t.mechanics & kMultiRopePins) ? 3 : 2;
        if (!t.tutorial) t.ropes = std::max(fewest, t.ropes - std::max(0, attempt - (harderThan ? 24 : 0)) / 10);
        std::optional<Candidate> cand;
        for (int k = 0; k < 5000 && !cand; ++k) {
            Random rng(Mix(Mix(seed, static_cast<std::uint64_t>(f.number * 4 + f.Difficulty())),
                           static_cast<std::uint64_t>(draws++) + static_cast<std::uint64_t>(salt) * 1000003ull));
            cand = TryLayout(t, rng);
            if (cand && !t.tutorial && !t.teaches && cand->plan.moves.size() < 2 && t.ropes >= 4) cand.reset();
        }
        if (!cand) continue;
        info.attempts = attempt + 1;
        Layout& l = cand->layout;
        SetLimits(l, f, static_cast<int>(cand->plan.moves.size()));
        LevelInfo trial = info;
        Fill(trial, l, cand->plan.moves);
        // The harder variant must come out harder: more ropes or a longer
        // solution; late tries accept an equal one (it is timed and tighter).
        if (harderThan && (attempt < 10 ? Hardness(trial) <= Hardness(*harderThan)
                                         : Hardness(trial) < Hardness(*harderThan)))
            continue;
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
        const LevelCreatorSaveData record = ToRecord(l, shapes);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << RecordJson(record);
        }
        LevelInfo v = VerifyFile(f, levelsDir, game);
        v.attempts = attempt + 1;
        if (v.passed && v.solution == trial.solution) return v;
        info.error = v.error.empty() ? "plan changed on reload" : v.error;
        std::filesystem::remove(path);
    }
    info.passed = false;
    if (info.error.empty()) info.error = "no board found";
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
