// plexo-levels: generates the game's level files, plans and verifies them in
// the game itself, and reports on them.
//
//   plexo-levels generate [--seed S] [--out DIR] [--jobs N] [LEVELS...]
//   plexo-levels verify   [--dir DIR] [--jobs N] [--sample N] [--fresh-only] [--skip-without-manifest] [LEVELS...]
//   plexo-levels report   [--dir DIR] [--report DIR]
//   plexo-levels goal     [--dir DIR] [--jobs N] [--pass K]   (draws again the files short of the goal)
//
// DIR is a folder named Levels (default build-levels/out/Levels); LEVELS are
// file names such as "Level 12_1".
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "Generator.h"
#include "Goal.h"
#include "Manifest.h"
#include "Measures.h"
#include "Pipeline.h"
#include "Report.h"
#include "game/GlobalValues.h"
#include "game/LevelFileChoice.h"

namespace fs = std::filesystem;
using namespace plexo::levels;

namespace {

// One set of options for all commands, and some fields change meaning with the command. An empty
// names list stands for the whole level list in generate, verify and probe.
struct Options {
    std::string command;
    std::uint64_t seed = 20261222;
    // Read by the other commands as well as written by generate, which insists that the last path
    // component is Levels.
    std::string dir = "build-levels/out/Levels";
    std::string report = "build-levels/report";
    // Replaced in main by the number of hardware threads before the arguments are read; --jobs
    // then overrides that, held to at least 1.
    int jobs = 0;
    // For verify, how many files to replay and roughly how many levels to play in sequence, with 0
    // for all of them. For probe, the number of draws per file, with 0 giving 20.
    int sample = 0;
    // Moves the salts in MeetTheGoal by 100000 per pass.
    int pass = 0;  // goal: another pass over the same files draws other boards
    bool skipWithoutManifest = false;
    bool freshOnly = false;
    bool noRepeatPass = false;  // generate: leave the pass that draws repeats again
    std::vector<std::string> names;
};

// Returns 2, the status that bad arguments give elsewhere too, so that main can end with return
// Usage().
int Usage() {
    std::cerr << "usage: plexo-levels generate [--seed S] [--out DIR] [--jobs N] [--no-repeat-pass] [LEVELS...]\n"
                 "       plexo-levels verify [--dir DIR] [--jobs N] [--sample N] [--fresh-only] [--skip-without-manifest] [LEVELS...]\n"
                 "       plexo-levels report [--dir DIR] [--report DIR]\n"
                 "       plexo-levels goal [--dir DIR] [--jobs N] [--pass K]\n";
    return 2;
}

// Seconds on the steady clock. Its zero point means nothing, so use it for differences; setting
// the system time does not disturb them.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Runs work over the groups in `jobs` forked processes (the game keeps
// process-wide state, so one game per process), showing progress; each group
// yields one CSV row per file.
std::vector<LevelInfo> RunParallel(const std::string& what, const std::vector<std::vector<LevelFile>>& groups,
                                   int jobs, const std::string& scratch,
                                   const std::function<void(const std::vector<LevelFile>&, GameHarness&,
                                                            std::ostream&)>& work) {
    // Counted in files rather than groups, because the workers write one row per file and progress
    // is measured in rows.
    std::size_t total = 0;
    for (auto& g : groups) total += g.size();
    // No more workers than groups, and at least one even for an empty list: 8 jobs over 3 groups
    // make 3 workers, 8 jobs over none make 1.
    jobs = std::max(1, std::min<int>(jobs, static_cast<int>(groups.size())));
    fs::create_directories(scratch);
    std::vector<pid_t> kids;
    for (int k = 0; k < jobs; ++k) {
        std::string part = scratch + "/part-" + std::to_string(k) + ".csv";
        // Rows left by an earlier run would otherwise be counted as progress, and would pass for
        // results if this worker died before opening its file.
        fs::remove(part);
        // Text still waiting in the buffer would be copied into the child by fork and could come
        // out twice.
        std::cout.flush();
        pid_t pid = fork();
        // The child makes its game after the fork, in a work folder of its own, and hands its
        // results back through its part file: nothing it changes in memory reaches the parent.
        if (pid == 0) {
            GameHarness game(scratch + "/work-" + std::to_string(k));
            if (std::getenv("PLEXO_LEVELS_TRACE")) game.SetTrace(true);
            std::ofstream out(part, std::ios::trunc);
            // Worker k takes every jobs-th group: with 3 jobs, worker 1 gets groups 1, 4, 7 and so
            // on. The big boards that callers put at the front are thus dealt out among the
            // workers. A group stays whole and in order, which generate needs to compare a variant
            // with the one made just before it.
            for (std::size_t g = static_cast<std::size_t>(k); g < groups.size(); g += static_cast<std::size_t>(jobs))
                work(groups[g], game, out);
            // _Exit runs no destructors, so the stream would not write out its buffer by itself.
            // Leaving this way also keeps the child from running the parent's exit handlers and
            // the code below.
            out.flush();
            std::_Exit(0);
        }
        if (pid < 0) {
            std::perror("fork");
            std::exit(1);
        }
        kids.push_back(pid);
    }
    const double t0 = Now();
    // Counts the lines in the part files from scratch at each call. Progress moves only as fast as
    // the work function flushes its rows, so keep the flush after each row.
    auto countDone = [&] {
        std::size_t n = 0;
        for (int k = 0; k < jobs; ++k) {
            std::ifstream in(scratch + "/part-" + std::to_string(k) + ".csv");
            std::string line;
            while (std::getline(in, line)) ++n;
        }
        return n;
    };
    std::size_t running = kids.size();
    bool failed = false;
    // Polls without blocking, so that progress can be printed while workers run. A reaped child's
    // entry is set to 0 and skipped from then on, since waitpid would take 0 to mean any child of
    // the process group.
    while (running > 0) {
        for (pid_t& pid : kids) {
            if (pid <= 0) continue;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // Death by a signal and a non-zero exit both count. The flag only prints a
                // message; the files that were lost show up below as rows without a result.
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
                pid = 0;
                --running;
            }
        }
        std::size_t done = countDone();
        // An empty job prints 100 % instead of dividing by zero. Otherwise the division rounds
        // down: 37 of 150 files show as 24 %.
        std::fprintf(stderr, "\r%s: %zu/%zu files (%d%%), %.0f s", what.c_str(), done, total,
                     total ? static_cast<int>(100 * done / total) : 100, Now() - t0);
        if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::fprintf(stderr, "\n");
    if (failed) std::cerr << what << ": a worker process died\n";
    // Gathered by file name because the rows lie spread over the part files. A line that FromCsv
    // turns down is dropped, and its file then counts as having no result.
    std::map<std::string, LevelInfo> byName;
    for (int k = 0; k < jobs; ++k) {
        std::ifstream in(scratch + "/part-" + std::to_string(k) + ".csv");
        std::string line;
        while (std::getline(in, line)) {
            LevelInfo i;
            if (LevelInfo::FromCsv(line, i)) byName[i.file] = i;
        }
    }
    // Built from the groups asked for and not from the rows found, so the result has one entry per
    // requested file, in the order of the groups, whichever worker made it. Verify relies on that
    // order.
    std::vector<LevelInfo> out;
    for (auto& g : groups)
        for (auto& f : g) {
            auto it = byName.find(f.Name());
            if (it != byName.end()) {
                out.push_back(it->second);
            } else {
                LevelInfo miss;
                miss.file = f.Name();
                miss.error = "worker gave no result";
                out.push_back(miss);
            }
        }
    return out;
}

// Goes on after a bad name so that one run reports all of them. The list then lacks those names,
// so callers must look at ok before using it.
std::vector<LevelFile> Selected(const Options& o, bool& ok) {
    ok = true;
    std::vector<LevelFile> files;
    if (o.names.empty()) return AllLevelFiles();
    for (const std::string& n : o.names) {
        LevelFile f;
        if (!ParseLevelFileName(n, f)) {
            std::cerr << "plexo-levels: \"" << n << "\" is not a level file name (Level 1 … 950, N_0 up to 729, N_1 up to 500)\n";
            ok = false;
            continue;
        }
        files.push_back(f);
    }
    return files;
}

// Replaces the whole file and makes its folder first, so the report folder need not exist
// beforehand.
void WriteCsv(const std::string& path, const std::vector<LevelInfo>& infos) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::trunc);
    out << LevelInfo::CsvHeader() << "\n";
    for (auto& i : infos) out << i.CsvRow() << "\n";
}

// A missing file gives an empty map, not an error. Report depends on this, since it reads the
// results of verify and generate and either may not have been run.
std::map<std::string, LevelInfo> ReadCsv(const std::string& path) {
    std::map<std::string, LevelInfo> m;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        LevelInfo i;
        if (LevelInfo::FromCsv(line, i)) m[i.file] = i;
    }
    return m;
}

// ---- the goal, file by file ----

std::map<std::pair<int, int>, Stored> ReadAllStored(const std::string& dir) {
    // Reads the files on disk at each call. The workers of the goal pass rewrite levels in their
    // own processes, so the folder is the one place where the parent can see what they made. The
    // key is difficulty first, then level number.
    std::map<std::pair<int, int>, Stored> st;
    for (const LevelFile& f : AllLevelFiles()) st[{f.Difficulty(), f.number}] = ReadStored(f, dir);
    return st;
}

// What every file in `dir` outside `skip` holds, as layouts and tangle shapes
// the files drawn now must not repeat.
Avoid HeldByOthers(const std::string& dir, const std::set<std::string>& skip) {
    Avoid avoid;
    // A fiftieth, that is 2 %, rounded down: a list of 2000 files would give a cap of 40.
    avoid.shapeCap = AllLevelFiles().size() / 50;
    for (const LevelFile& f : AllLevelFiles()) {
        Layout l;
        std::string err;
        // A file about to be drawn again is left out, or its own old board would stand in the way
        // of the new one. Files that are absent or cannot be read hold nothing to avoid.
        if (skip.count(f.Name()) || !ReadLayout(dir + "/" + f.Name() + ".json", l, err)) continue;
        // No moves are passed: the keys and tangle shapes used here come from the layout.
        const LevelMeasures m = Measure(l, {});
        avoid.keys.insert(m.layoutKey);
        avoid.keys.insert(m.ropesKey);
        avoid.exact.insert(l.Key());
        // The set makes a shape found twice in one board count once, because the cap is on the
        // number of files that hold a shape, not on how often it occurs.
        for (const std::string& s : std::set<std::string>(m.tangleShapes.begin(), m.tangleShapes.end())) ++avoid.shapes[s];
    }
    return avoid;
}

// Draws again, difficulty by difficulty (the files below first, as each is
// held to them), every file that keeps the content short of its goal; a new
// board is kept only when it mends the fault, else the file stays as it was.
int MeetTheGoal(const std::string& dir, std::uint64_t seed, int jobs, const std::string& report,
                std::map<std::string, LevelInfo>* infos, int pass = 0) {
    // Summed over the difficulties after their rounds are done, and returned: the number of misses
    // that remain, which is 0 when the goal is met.
    int left = 0;
    for (int d = 0; d <= 2; ++d) {
        // A replaced board changes the stored set that the misses are judged on, so they are
        // worked out again before each round. Three rounds bound the time spent on files that
        // cannot be mended.
        for (int round = 0; round < 3; ++round) {
            const auto st = ReadAllStored(dir);
            const std::vector<Want> wants = GoalMisses(st, d);
            if (wants.empty()) break;
            std::cerr << "goal: difficulty " << d << ", round " << round + 1 << ": " << wants.size() << " files to draw again\n";
            // Filled before the workers start. They inherit a copy through fork and look up their
            // file's wish in it.
            std::map<std::string, Want> byName;
            std::set<std::string> redo;
            for (const Want& w : wants) {
                byName[w.file.Name()] = w;
                redo.insert(w.file.Name());
                // An upper bound of 1 << 20 or more stands for no bound and is printed as "any".
                std::cerr << "  " << w.file.Name() << ": " << w.why << " (plan " << w.lo << " to "
                          << (w.hi >= (1 << 20) ? std::string("any") : std::to_string(w.hi)) << (w.parking ? ", parking" : "")
                          << ")\n";
            }
            const Avoid avoid = HeldByOthers(dir, redo);
            // Must come before RunParallel, so that the forked workers inherit the setting.
            // SetAvoid is handed an address, so avoid has to live until the call with nullptr
            // below.
            SetAvoid(&avoid);
            std::vector<std::vector<LevelFile>> groups;
            // One file per group, as the files of a round are drawn independently of each other
            // and can be spread freely.
            for (const Want& w : wants) groups.push_back({w.file});
            std::reverse(groups.begin(), groups.end());  // big boards first
            auto made = RunParallel("goal", groups, jobs, report + "/scratch",
                                    [&](const std::vector<LevelFile>& g, GameHarness& game, std::ostream& out) {
                                        for (const LevelFile& f : g) {
                                            const Want& w = byName.at(f.Name());
                                            const std::string path = dir + "/" + f.Name() + ".json";
                                            // The old bytes are held in memory because
                                            // GenerateFile writes its board to this same path.
                                            // Binary mode lets them be put back exactly.
                                            std::ifstream in(path, std::ios::binary);
                                            std::stringstream old;
                                            old << in.rdbuf();
                                            in.close();
                                            LevelInfo kept;
                                            Layout from;
                                            std::string fromErr;
                                            // When the wish names a board to grow from, two tries
                                            // start from that board; the plain draws below follow
                                            // only if neither is kept.
                                            if (w.grow != 0 && ReadLayout(dir + "/" + w.from.Name() + ".json", from, fromErr)) {
                                                Tweak t = w.tweak;
                                                // Points at the local layout, which outlives these
                                                // tries. The SetTweak call after this block replaces
                                                // the tweak before the layout goes away.
                                                t.from = &from;
                                                t.grow = w.grow;
                                                SetTweak(&t);
                                                for (int k = 0; k < 2 && !kept.passed; ++k) {
                                                    // The last argument differs for each pass, round,
                                                    // difficulty and try, so no attempt repeats
                                                    // another's draws. Pass 1, round 2, difficulty 1,
                                                    // second try gives 9000 + 100000 + 2000 + 10 + 1 =
                                                    // 111011. The plain draws below start at 5000 and
                                                    // reach at most 7022 within a pass, clear of the
                                                    // 9000 to 11021 used here.
                                                    LevelInfo i = GenerateFile(f, seed, dir, game, nullptr,
                                                                                 9000 + 100000 * pass + 1000 * round + 10 * d + k);
                                                    // Passing verification is not enough. The board is
                                                    // read back from disk and must also meet the wish,
                                                    // otherwise kept stays unpassed and the next try
                                                    // runs.
                                                    if (i.passed && Meets(w, ReadStored(f, dir))) kept = i;
                                                }
                                            }
                                            // The wish's own tweak, without a board to grow from.
                                            // The call also lets go of the address of t, which no
                                            // longer exists here.
                                            SetTweak(&w.tweak);
                                            for (int k = 0; k < 3 && !kept.passed; ++k) {
                                                LevelInfo i = GenerateFile(f, seed, dir, game, nullptr,
                                                                             5000 + 100000 * pass + 1000 * round + 10 * d + k);
                                                if (i.passed && Meets(w, ReadStored(f, dir))) kept = i;
                                            }
                                            SetTweak(nullptr);
                                            // A try that failed the wish may have left its board
                                            // in the file, so the old bytes go back first and the
                                            // row is then made from the restored file.
                                            if (!kept.passed) {
                                                std::ofstream(path, std::ios::binary | std::ios::trunc) << old.str();
                                                kept = VerifyFile(f, dir, game);
                                                // This exact text is the signal to the parent, which
                                                // gets nothing but the CSV row. It tells a sound old
                                                // file from one that fails verification, and the
                                                // loop after RunParallel compares against the same
                                                // words, so change both together.
                                                kept.error = kept.passed ? "kept as it was" : kept.error;
                                                kept.passed = false;  // not mended (the row says so)
                                            }
                                            out << kept.CsvRow() << "\n" << std::flush;
                                        }
                                    });
            SetAvoid(nullptr);
            int mended = 0;
            for (LevelInfo& i : made) {
                // Taken before the next line may set passed, so that mended counts new boards and
                // not files that were put back.
                const bool ok = i.passed;
                // A restored file that verified is a good file again for the caller's results;
                // only the count of mended files treats it as a miss.
                if (!ok && i.error == "kept as it was") i.passed = true, i.error.clear();
                // The goal command passes null, as it keeps no rows. Generate passes a map and
                // copies the rows over its own.
                if (infos && i.passed) (*infos)[i.file] = i;
                mended += ok;
            }
            std::cerr << "goal: " << mended << " of " << made.size() << " mended\n";
        }
        // Counted from the files once more, because the last round may have mended some of the
        // misses it began with.
        left += static_cast<int>(GoalMisses(ReadAllStored(dir), d).size());
    }
    return left;
}

// Works in stages that must keep their order: workers draw the boards, this process redraws
// repeats one by one, the goal pass forks again for what is still short, and the manifest is
// written once the files have stopped changing. Returns 2 for bad arguments, 1 when a file has
// failed, else 0.
int Generate(const Options& o) {
    bool ok = true;
    std::vector<LevelFile> files = Selected(o, ok);
    if (!ok) return 2;
    // Normalising first lets a path such as out/./Levels through. A trailing slash leaves an empty
    // last component, so out/Levels/ is turned down.
    if (fs::path(o.dir).lexically_normal().filename() != "Levels") {
        std::cerr << "plexo-levels: --out must name a folder called Levels (the game loads Levels/Level N)\n";
        return 2;
    }
    fs::create_directories(o.dir);
    // One group per level number, base file first, so "_1" is made after
    // "_0" in the same process and can be held to being harder.
    std::map<int, std::vector<LevelFile>> byNumber;
    for (const LevelFile& f : files) byNumber[f.number].push_back(f);
    std::vector<std::vector<LevelFile>> groups;
    // The map walks the level numbers in rising order, which the reversal below turns into the
    // largest numbers first.
    for (auto& [n, g] : byNumber) {
        std::sort(g.begin(), g.end(), [](const LevelFile& a, const LevelFile& b) { return a.Difficulty() < b.Difficulty(); });
        groups.push_back(g);
    }
    // Big boards last in the list, spread over the workers: start with them.
    std::reverse(groups.begin(), groups.end());
    const std::size_t shapeCap = AllLevelFiles().size() / 50;
    // Files made again among others already there must not repeat those.
    Avoid others;
    others.shapeCap = shapeCap;
    // With names given, the boards already in the folder are known before drawing, so the workers
    // are told to keep away from them. In a full run there is nothing to compare with yet, and the
    // repeat pass further down finds what the workers drew alike.
    if (!o.names.empty()) {
        std::set<std::string> named;
        for (const LevelFile& f : files) named.insert(f.Name());
        others = HeldByOthers(o.dir, named);
        SetAvoid(&others);
    }
    const std::uint64_t seed = o.seed;
    const std::string dir = o.dir;
    auto infos = RunParallel("generate", groups, o.jobs, o.report + "/scratch",
                             [&](const std::vector<LevelFile>& g, GameHarness& game, std::ostream& out) {
                                 // Each variant is held to being harder than the one below it.
                                 std::optional<LevelInfo> below;
                                 for (const LevelFile& f : g) {
                                     // Only the first file of a group can get here without a lower
                                     // one, for instance when just "Level 12_1" is named. Its
                                     // neighbour is then planned from disk.
                                     if (f.variant != Variant::Base && !below) {
                                         // The file below, when it is not made here, as it stands.
                                         LevelFile b{f.number, f.variant == Variant::V1 ? Variant::V0 : Variant::Base};
                                         std::vector<Move> moves;
                                         std::string err;
                                         // If the file below is absent or cannot be planned, below
                                         // stays empty and this file is drawn without a lower
                                         // bound on its difficulty.
                                         if (PlanFile(b, dir, moves, err)) {
                                             LevelInfo i;
                                             i.file = b.Name();
                                             i.solution = static_cast<int>(moves.size());
                                             i.passed = true;
                                             below = i;
                                         }
                                     }
                                     const LevelInfo* harder = f.variant != Variant::Base && below ? &*below : nullptr;
                                     // The first try leaves the salt at its default. If it fails,
                                     // up to four more follow with salts 100 to 103, and the last
                                     // result is the one reported.
                                     LevelInfo i = GenerateFile(f, seed, dir, game, harder);
                                     // A target that kept failing gets fresh draws.
                                     for (int salt = 100; !i.passed && salt < 104; ++salt)
                                         i = GenerateFile(f, seed, dir, game, harder, salt);
                                     below = i;
                                     out << i.CsvRow() << "\n";
                                     // The parent counts rows in the file to show progress, so a
                                     // row must not wait in the buffer.
                                     out.flush();
                                 }
                             });
    // No two levels alike (under shift, mirror, turn and recolouring, with
    // or without obstacles) and no tangle shape in more than 2 % of the
    // files: a later file that breaks either is drawn again.
    GameHarness game(o.report + "/scratch/work-main");
    // These point into infos, so that vector must not grow or be reordered while they are in use.
    // The sort near the end comes after the last use.
    std::map<std::string, LevelInfo*> byName;
    for (auto& i : infos) byName[i.file] = &i;
    std::set<std::string> givenUp;  // no board away from the others: kept as it is
    // The smallest board's files (the first twelve of every variant) go
    // first: they are not held to the tangle shapes' cap, so the files after
    // them count their shapes in.
    std::vector<LevelFile> order = AllLevelFiles();
    std::stable_partition(order.begin(), order.end(), [&](const LevelFile& f) { return TargetOf(f, o.seed).mapId == 1; });
    // Each round walks all files in the same order with empty tallies, so of two levels alike the
    // earlier one stays and the later one is redrawn. It ends with the first round that redraws
    // nothing, or after 19 rounds.
    for (int round = 1; round < 20 && !o.noRepeatPass; ++round) {
        std::set<std::string> seen, exact;
        std::map<std::string, std::size_t> shapes;
        int redone = 0;
        for (const LevelFile& f : order) {
            Layout l;
            std::string err;
            if (!ReadLayout(dir + "/" + f.Name() + ".json", l, err)) continue;
            const LevelMeasures m = Measure(l, {});
            // Both kinds of key share one set, and a match on either makes the file a repeat.
            bool repeat = seen.count(m.layoutKey) || seen.count(m.ropesKey);
            // As a set, so that a shape adds at most 1 per file to the tally.
            std::set<std::string> mine(m.tangleShapes.begin(), m.tangleShapes.end());
            if (l.board.mapId != 1)  // as Repeats does
                for (const std::string& s : mine)
                    if (shapes[s] >= shapeCap) repeat = true;
            repeat = repeat || exact.count(l.Key()) > 0;
            // These files stay whatever the test said: new ones, level number 1, files not made in
            // this run and those given up on. Their keys and shapes are still tallied, so later
            // files are held apart from them.
            if (!repeat || f.number == 1 || !byName.count(f.Name()) || givenUp.count(f.Name())) {
                exact.insert(l.Key());
                seen.insert(m.layoutKey);
                seen.insert(m.ropesKey);
                for (const std::string& s : mine) ++shapes[s];
                continue;
            }
            std::cerr << "generate: " << f.Name() << " repeats an earlier level or tangle; drawing it again\n";
            // Drawn again away from every file kept so far.
            Avoid avoid;
            // Holds the files kept earlier in this round. Should the new board match one that
            // comes later in the order, the walk finds that later file to be the repeat when it
            // gets there.
            avoid.keys = seen;
            avoid.exact = exact;
            avoid.shapes = shapes;
            avoid.shapeCap = shapeCap;
            SetAvoid(&avoid);
            // Stays null for a base file, and also when the file below was not part of this run;
            // the new board is then not held to being harder.
            LevelInfo* below = nullptr;
            if (f.variant != Variant::Base) {
                LevelFile b{f.number, f.variant == Variant::V1 ? Variant::V0 : Variant::Base};
                if (byName.count(b.Name())) below = byName[b.Name()];
            }
            // The salt changes with the round, so a file caught again gets other draws: round 1
            // gives 7936, round 2 gives 15855.
            LevelInfo again = GenerateFile(f, seed, dir, game, below, 7919 * round + 17);
            SetAvoid(nullptr);
            if (again.passed) {
                *byName[f.Name()] = again;
                // The later files are held apart from the new board too.
                if (ReadLayout(dir + "/" + f.Name() + ".json", l, err)) {
                    const LevelMeasures now = Measure(l, {});
                    exact.insert(l.Key());
                    seen.insert(now.layoutKey);
                    seen.insert(now.ropesKey);
                    for (const std::string& s : std::set<std::string>(now.tangleShapes.begin(), now.tangleShapes.end())) ++shapes[s];
                }
            } else {
                // Nothing new fits this target: the file as it was stays (it
                // still wins), and the report shows it as a repeat.
                std::cerr << "generate: " << f.Name() << ": no board away from the others; kept as it was\n";
                // From the next round on the file passes as kept. Without this it would be drawn
                // again in each round up to the last.
                givenUp.insert(f.Name());
            }
            // Files given up on count as well. That forces one more round, in which their keys and
            // shapes enter the tallies and later files are checked against them.
            ++redone;
        }
        if (!redone) break;
    }
    // Then the files that keep the whole short of its goal, drawn again.
    if (o.names.empty()) {
        // Rows of the files that the goal pass replaced or put back; they take the place of the
        // older rows so that the CSV describes what is now on disk. A run with named files skips
        // this stage.
        std::map<std::string, LevelInfo> mended;
        const int left = MeetTheGoal(dir, seed, o.jobs, o.report, &mended);
        for (auto& i : infos)
            if (auto it = mended.find(i.file); it != mended.end()) i = it->second;
        if (left) std::cerr << "generate: " << left << " files still short of the goal\n";
    }
    // After the last stage that writes levels, because verify stops at once when the manifest
    // check finds fault with the folder.
    std::string err = WriteManifest(dir);
    if (!err.empty()) std::cerr << "generate: " << err << "\n";
    // Difficulty first, then number, so the CSV runs through one whole difficulty before the next
    // instead of keeping the reversed groups.
    std::sort(infos.begin(), infos.end(), [](const LevelInfo& a, const LevelInfo& b) {
        LevelFile fa, fb;
        ParseLevelFileName(a.file, fa);
        ParseLevelFileName(b.file, fb);
        return std::make_pair(fa.Difficulty(), fa.number) < std::make_pair(fb.Difficulty(), fb.number);
    });
    WriteCsv(o.report + "/generate.csv", infos);
    int failed = 0;
    for (auto& i : infos)
        if (!i.passed) {
            ++failed;
            std::cerr << "generate: " << i.file << ": " << i.error << "\n";
        }
    std::cout << "generate: " << infos.size() - failed << " of " << infos.size() << " files made and verified in "
              << dir << "\n";
    return failed ? 1 : 0;
}

// Picks file k * size / n for k from 0 to n - 1: 4 out of 2000 files are numbers 0, 500, 1000 and
// 1500. As n is smaller than the list here, no file is picked twice. Zero, a negative n or one as
// large as the list gives all files.
std::vector<LevelFile> Sample(int n) {
    std::vector<LevelFile> all = AllLevelFiles(), out;
    if (n <= 0 || n >= static_cast<int>(all.size())) return all;
    // Evenly spread over the whole list (every variant), Level 1 always in.
    for (int k = 0; k < n; ++k) out.push_back(all[static_cast<std::size_t>(k) * all.size() / static_cast<std::size_t>(n)]);
    return out;
}


// ---- in sequence, through the screens ----

// A stretch of one difficulty's play order: levels from..to, played after
// from - 1 (the level before, whose own result belongs to the stretch before).
struct Stretch {
    int difficulty = 0;
    // Both ends belong to the stretch.
    int from = 1, to = 1;
};

// The file the game opens for level n at difficulty d, as the game chooses it.
LevelFile FileFor(int n, int d) {
    // Builds the name with the game's own choice of suffix and parses it back, so the tool follows
    // the game if that choice changes. Results are keyed by the difficulty played and the level
    // number, not by this file.
    LevelFile f;
    ParseLevelFileName("Level " + std::to_string(n) + plexo::LevelSuffix(d, n), f);
    return f;
}

// One level's result in sequence, passed from worker to parent as a CSV line. The defaults
// describe a failure, so a row made up for a lost level counts as failed without more ado.
struct SequenceRow {
    int difficulty = 0, number = 0;
    std::string file, after;
    // lostAtStart carries the replay's collectedWithoutMove.
    bool passed = false, lostAtStart = false;
    std::string error;
};

std::vector<Stretch> Stretches(const Options& o, const std::vector<LevelFile>& named) {
    std::vector<Stretch> out;
    const int maxLevel = plexo::GlobalValues::maxLevel;
    if (!named.empty()) {
        // A named level is a stretch of its own. It is still played after the level before it,
        // which RunSequences adds.
        for (const LevelFile& f : named) out.push_back({f.Difficulty(), f.number, f.number});
        return out;
    }
    constexpr int kFull = 25, kSampled = 10;
    // Sampled runs use shorter stretches, so the same number of levels reaches more places in the
    // order.
    const int size = o.sample > 0 ? kSampled : kFull;
    std::vector<Stretch> all;
    // The last stretch of a difficulty is cut off at maxLevel: with 60 levels and a size of 25
    // they are 1 to 25, 26 to 50 and 51 to 60.
    for (int d = 0; d <= 2; ++d)
        for (int a = 1; a <= maxLevel; a += size) all.push_back({d, a, std::min(maxLevel, a + size - 1)});
    if (o.sample <= 0) return all;
    // About `sample` levels in sequence, in stretches spread over every difficulty.
    const std::size_t want = std::clamp<std::size_t>(static_cast<std::size_t>(o.sample / kSampled), 1, all.size());
    // Evenly spaced picks. A sample of 35 asks for 3 stretches, which out of 30 are numbers 0, 10
    // and 20. A sample below 10 still gets one.
    for (std::size_t k = 0; k < want; ++k) out.push_back(all[k * all.size() / want]);
    return out;
}

std::vector<SequenceRow> RunSequences(const std::vector<Stretch>& stretches, int jobs, const std::string& dir,
                                      const std::string& scratch) {
    // Workers are forked and polled as in RunParallel, but the unit of work is a stretch, since
    // its levels have to follow one another in the same game. The part files have names of their
    // own because both passes use one scratch folder.
    jobs = std::max(1, std::min<int>(jobs, static_cast<int>(stretches.size())));
    fs::create_directories(scratch);
    std::size_t total = 0;
    // Lead-in levels are left out here, just as they write no row, so the progress can reach 100
    // %.
    for (const Stretch& s : stretches) total += static_cast<std::size_t>(s.to - s.from + 1);
    std::vector<pid_t> kids;
    for (int k = 0; k < jobs; ++k) {
        const std::string part = scratch + "/sequence-" + std::to_string(k) + ".csv";
        fs::remove(part);
        std::cout.flush();
        pid_t pid = fork();
        if (pid == 0) {
            GameHarness game(scratch + "/work-seq-" + std::to_string(k));
            if (std::getenv("PLEXO_LEVELS_TRACE")) game.SetTrace(true);
            std::ofstream out(part, std::ios::trunc);
            for (std::size_t i = static_cast<std::size_t>(k); i < stretches.size(); i += static_cast<std::size_t>(jobs)) {
                const Stretch& st = stretches[i];
                std::vector<GameHarness::SequenceLevel> levels;
                std::vector<std::string> planErrors;
                // Starts one level early to set the scene: a stretch from 26 to 50 plays 25 first.
                // A stretch from 1 has nothing before it.
                for (int n = std::max(1, st.from - 1); n <= st.to; ++n) {
                    GameHarness::SequenceLevel lv{FileFor(n, st.difficulty), {}};
                    std::string err;
                    // A level that cannot be planned stays in the list with its error noted, so
                    // that planErrors, levels and results share one index.
                    PlanFile(lv.file, dir, lv.moves, err);
                    planErrors.push_back(err);
                    levels.push_back(std::move(lv));
                }
                auto results = game.PlaySequence(AssetsRootOf(dir), st.difficulty, levels);
                for (std::size_t j = 0; j < levels.size(); ++j) {
                    const int n = levels[j].file.number;
                    if (n < st.from) continue;  // the lead-in: its own stretch holds its result
                    // The game may return fewer results than levels, for example when it stops
                    // early. Those levels get an empty result and are reported as not played.
                    ReplayResult r = j < results.size() ? results[j] : ReplayResult{};
                    // A planning error comes first, as it explains why the replay went wrong.
                    std::string error = !planErrors[j].empty() ? planErrors[j] : r.error;
                    if (error.empty() && j >= results.size()) error = "not played";
                    // Limits are not the point here (the fresh pass holds them): won, and nothing gone by itself.
                    const bool passed = planErrors[j].empty() && r.won && !r.collectedWithoutMove;
                    // Names the level that was on screen before, so that a failure can be
                    // reproduced with the same predecessor.
                    const std::string after = j > 0 ? levels[j - 1].file.Name() : std::string("the start of a run");
                    // Seven fields, with the error last because it is the one that may contain
                    // commas. The reader below depends on this order.
                    out << st.difficulty << "," << n << "," << levels[j].file.Name() << "," << after << ","
                        << (passed ? "pass" : "fail") << "," << (r.collectedWithoutMove ? 1 : 0) << ","
                        << (passed ? std::string() : error) << "\n"
                        << std::flush;
                }
            }
            // Skips destructors, which loses nothing as each row has been flushed.
            std::_Exit(0);
        }
        if (pid < 0) {
            std::perror("fork");
            std::exit(1);
        }
        kids.push_back(pid);
    }
    const double t0 = Now();
    // Used for the progress count while workers write and for the final rows once they have all
    // ended.
    auto read = [&] {
        std::vector<SequenceRow> rows;
        for (int k = 0; k < jobs; ++k) {
            std::ifstream in(scratch + "/sequence-" + std::to_string(k) + ".csv");
            std::string line;
            while (std::getline(in, line)) {
                std::vector<std::string> c;
                std::stringstream ss(line);
                std::string cell;
                // Splits off six fields and takes the rest of the line whole, so an error such as
                // "lost, then stuck" keeps its comma.
                for (int i = 0; i < 6 && std::getline(ss, cell, ','); ++i) c.push_back(cell);
                std::string rest;
                std::getline(ss, rest);
                // A line caught while it is still being written can be short; it is picked up
                // whole at a later call.
                if (c.size() < 6) continue;
                SequenceRow r;
                r.difficulty = std::atoi(c[0].c_str());
                r.number = std::atoi(c[1].c_str());
                r.file = c[2];
                r.after = c[3];
                r.passed = c[4] == "pass";
                r.lostAtStart = c[5] == "1";
                r.error = rest;
                rows.push_back(r);
            }
        }
        return rows;
    };
    std::size_t running = kids.size();
    bool died = false;
    while (running > 0) {
        for (pid_t& pid : kids) {
            int status = 0;
            // Entries set to 0 have been reaped and must not be passed to waitpid again.
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) died = true;
                pid = 0;
                --running;
            }
        }
        std::size_t done = read().size();
        std::fprintf(stderr, "\rverify in sequence: %zu/%zu levels (%d%%), %.0f s", done, total,
                     total ? static_cast<int>(100 * done / total) : 100, Now() - t0);
        if (running > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::fprintf(stderr, "\n");
    if (died) std::cerr << "verify in sequence: a worker process died\n";
    std::vector<SequenceRow> rows = read();
    // Every level of every stretch has a row; one missing was lost with its worker.
    std::set<std::pair<int, int>> have;
    // Keyed by difficulty and number, the pair that identifies a level played in sequence.
    for (const SequenceRow& r : rows) have.insert({r.difficulty, r.number});
    for (const Stretch& st : stretches)
        for (int n = st.from; n <= st.to; ++n)
            if (!have.count({st.difficulty, n})) {
                SequenceRow miss;
                miss.difficulty = st.difficulty;
                miss.number = n;
                miss.file = FileFor(n, st.difficulty).Name();
                miss.error = "worker gave no result";
                rows.push_back(miss);
            }
    std::sort(rows.begin(), rows.end(), [](const SequenceRow& a, const SequenceRow& b) {
        return std::make_pair(a.difficulty, a.number) < std::make_pair(b.difficulty, b.number);
    });
    return rows;
}

// Plays every stretch and reports; the number of failed levels.
int VerifyInSequence(const Options& o, const std::vector<LevelFile>& named) {
    // The caller's fresh pass has its own CSV; this one writes verify-sequence.csv beside it.
    const double t0 = Now();
    auto rows = RunSequences(Stretches(o, named), o.jobs, o.dir, o.report + "/scratch");
    const double wall = Now() - t0;
    fs::create_directories(o.report);
    std::ofstream csv(o.report + "/verify-sequence.csv", std::ios::trunc);
    csv << "difficulty,level,file,after,verified,lost_at_start,error\n";
    int failed = 0;
    // Each failed row goes into either lost or notWon, so the two add up to the failures of that
    // difficulty. A level without a result counts as not won.
    int lost[3] = {0, 0, 0}, notWon[3] = {0, 0, 0}, played[3] = {0, 0, 0};
    for (const SequenceRow& r : rows) {
        csv << r.difficulty << "," << r.number << "," << r.file << "," << r.after << "," << (r.passed ? "pass" : "fail")
            << "," << (r.lostAtStart ? 1 : 0) << "," << r.error << "\n";
        // The number was read back from text, so it is clamped before it indexes the arrays.
        const int d = std::clamp(r.difficulty, 0, 2);
        ++played[d];
        if (r.passed) continue;
        ++failed;
        if (r.lostAtStart) ++lost[d];
        else ++notWon[d];
        std::cerr << "verify: in sequence at difficulty " << r.difficulty << ", after " << r.after << ": " << r.file
                  << ": FAIL: " << r.error << "\n";
    }
    std::printf("verify in sequence: %zu levels, %d failed, %.1f s wall with %d jobs", rows.size(), failed, wall,
                std::max(1, o.jobs));
    for (int d = 0; d <= 2; ++d)
        std::printf("; difficulty %d: %d played, %d lost a rope at the start, %d not won", d, played[d], lost[d], notWon[d]);
    std::printf("\n");
    return failed;
}

// Goes from cheap checks to dear ones: the manifest, then repeats over all files, then each chosen
// file in a fresh game, then play in sequence. Repeats and failed replays do not stop the later
// stages, so one run shows everything. Returns 0 when all hold, 1 on a failure, 2 for bad names
// and 77 when skipped.
int Verify(const Options& o) {
    if (!fs::exists(o.dir + "/" + kManifestName)) {
        // Without this option a missing manifest is no obstacle: the check is passed over and the
        // files are verified as they are.
        if (o.skipWithoutManifest) {
            std::cout << "verify: no " << kManifestName << " in " << o.dir << " (no generated content yet); skipped\n";
            return 77;
        }
    } else {
        // A non-empty text is the fault found. Replaying files that differ from the manifest would
        // say nothing about the set it describes, so verification ends here.
        std::string err = CheckManifest(o.dir);
        if (!err.empty()) {
            std::cerr << "verify: " << err << "\n";
            return 1;
        }
    }
    bool ok = true;
    // Names take precedence, and the sample size then has no effect on this pass.
    std::vector<LevelFile> files = o.names.empty() ? Sample(o.sample) : Selected(o, ok);
    if (!ok) return 2;
    // No two levels alike (checked over every file present).
    int repeats = 0;
    {
        // Maps a layout's key to the first file that holds it. emplace leaves an existing entry
        // alone, so further copies are all reported against that first file. This compares whole
        // layouts, not the looser keys used in generate.
        std::map<std::string, std::string> seen;
        for (const LevelFile& f : AllLevelFiles()) {
            Layout l;
            std::string err;
            if (!ReadLayout(o.dir + "/" + f.Name() + ".json", l, err)) continue;
            auto [it, fresh] = seen.emplace(l.Key(), f.Name());
            if (!fresh) {
                std::cerr << "verify: " << f.Name() << " is the same level as " << it->second << "\n";
                ++repeats;
            }
        }
    }
    std::vector<std::vector<LevelFile>> groups;
    for (auto& f : files) groups.push_back({f});
    // Starts from the end of the list, where the larger levels are dealt out first. RunParallel
    // returns rows in group order, so the second reversal below restores the list's order for the
    // CSV.
    std::reverse(groups.begin(), groups.end());
    const std::string dir = o.dir;
    const double t0 = Now();
    auto infos = RunParallel("verify", groups, o.jobs, o.report + "/scratch",
                             [&](const std::vector<LevelFile>& g, GameHarness& game, std::ostream& out) {
                                 for (const LevelFile& f : g) out << VerifyFile(f, dir, game).CsvRow() << "\n" << std::flush;
                             });
    std::reverse(infos.begin(), infos.end());
    const double wall = Now() - t0;
    WriteCsv(o.report + "/verify.csv", infos);
    int failed = 0;
    double cpu = 0;
    for (auto& i : infos) {
        // Summed over all workers, so with several jobs it can exceed the wall time printed next
        // to it.
        cpu += i.verifySeconds;
        if (!i.passed) {
            ++failed;
            std::cerr << "verify: " << i.file << ": FAIL: " << i.error << "\n";
        }
    }
    std::printf("verify: %zu files, %d failed, %.1f s wall with %d jobs (%.1f s of replay in all)\n", infos.size(),
                failed, wall, std::max(1, o.jobs), cpu);
    // The same files again as a player meets them: one after the other in
    // each difficulty's order, through the screens, each after the one before.
    const int sequenceFailed = o.freshOnly ? 0 : VerifyInSequence(o, o.names.empty() ? std::vector<LevelFile>{} : files);
    // Named files are also the ones played in sequence; otherwise the sample size chooses the
    // stretches there.
    return failed || repeats || sequenceFailed ? 1 : 0;
}

// Draws boards for the named files without the game (the straight picture and
// the planner only) and prints what they come out as: for tuning the curve.
int Probe(const Options& o) {
    bool ok = true;
    std::vector<LevelFile> files = Selected(o, ok);
    if (!ok) return 2;
    // Takes over --sample as the number of draws per file.
    const int draws = o.sample > 0 ? o.sample : 20;
    for (const LevelFile& f : files) {
        const FileTarget t = TargetOf(f, o.seed);
        std::map<int, int> plans;
        // Collects the distinct shapes over all draws of the file, as a sign of how varied its
        // boards come out.
        std::set<std::string> keys;
        int made = 0, parking = 0;
        double tangle = 0, span = 0, extent = 0;
        const double t0 = Now();
        int used = 0;
        for (int k = 0; k < draws; ++k) {
            // Numbered from 1 so that each draw differs. A draw that yields no board counts among
            // the draws but not in made.
            auto c = DrawBoard(t, f, o.seed, k + 1, used, 1, 1500);
            if (!c) continue;
            ++made;
            LevelMeasures m = Measure(c->layout, c->plan.moves);
            for (const auto& sh : m.tangleShapes) keys.insert(sh);
            ++plans[m.plan];
            parking += m.parking;
            tangle += m.largestTangle;
            span += m.spanMedian;
            extent += m.extent;
        }
        // The time is averaged over all draws, failed ones included, while the averages below are
        // over the boards made; hence the test that there are any before dividing.
        std::printf("%s: ropes %d min plan %d, %d of %d drawn, %.1f ms a draw; plans", f.Name().c_str(), t.ropes,
                    t.minPlan, made, draws, 1000 * (Now() - t0) / draws);
        for (auto [len, n] : plans) std::printf(" %d:%d", len, n);
        if (made)
            std::printf("; parking %d, tangle %.1f, span %.1f, extent %.2f, %zu tangle shapes", parking, tangle / made,
                        span / made, extent / made, keys.size());
        std::printf("\n");
        for (auto& [why, n] : FailCounts()) std::printf("  %s: %d\n", why.c_str(), n);
        // Emptied after printing so that the next file shows its own reasons only.
        FailCounts().clear();
        for (auto& [why, n] : RobustFailures()) std::printf("    %s: %d\n", why.c_str(), n);
        RobustFailures().clear();
    }
    return 0;
}

// Replays nothing: it joins the rows saved by earlier verify and generate runs, preferring those
// of verify. The exit status says whether there were files to report on, not whether they passed.
int Report(const Options& o) {
    auto verified = ReadCsv(o.report + "/verify.csv");
    auto generated = ReadCsv(o.report + "/generate.csv");
    std::vector<LevelInfo> infos;
    for (const LevelFile& f : AllLevelFiles()) {
        const std::string path = o.dir + "/" + f.Name() + ".json";
        // Rows are used only for files that exist, so entries for levels since removed do not
        // reach the report.
        if (!fs::exists(path)) continue;
        if (auto it = verified.find(f.Name()); it != verified.end()) {
            infos.push_back(it->second);
        } else if (auto g = generated.find(f.Name()); g != generated.end()) {
            infos.push_back(g->second);
        } else {
            // A level with no saved row is listed all the same, marked as not verified, rather
            // than dropped.
            LevelInfo i;
            i.file = f.Name();
            i.error = "not verified";
            infos.push_back(i);
        }
    }
    if (infos.empty()) {
        std::cerr << "report: no level files in " << o.dir << "\n";
        return 1;
    }
    std::cout << WriteReport(infos, o.dir, o.report, o.seed);
    // Filled in by WriteGoalReport; the exit status does not depend on it.
    int short_ = 0;
    std::cout << WriteGoalReport(infos, o.dir, o.report, short_);
    std::cout << "report: " << o.report << "/report.csv, goal.txt, curve.png, sheet-*.png\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc < 2) return Usage();
    o.command = argv[1];
    // hardware_concurrency may return 0 when the number is unknown, so at least one job is set.
    o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Steps i past the option's value, so that the loop does not take the value for a level
        // name. Call it once per option. A missing value ends the program with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "plexo-levels: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        // Text that is not a number gives 0. Arguments that match no option and do not begin with
        // two dashes end up as level names.
        if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--out" || a == "--dir") o.dir = value();
        else if (a == "--report") o.report = value();
        else if (a == "--jobs") o.jobs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--sample") o.sample = std::atoi(value().c_str());
        else if (a == "--pass") o.pass = std::max(0, std::atoi(value().c_str()));
        else if (a == "--skip-without-manifest") o.skipWithoutManifest = true;
        else if (a == "--fresh-only") o.freshOnly = true;
        else if (a == "--no-repeat-pass") o.noRepeatPass = true;
        else if (a.rfind("--", 0) == 0) return Usage();
        else o.names.push_back(a);
    }
    if (o.command == "generate") return Generate(o);
    if (o.command == "verify") return Verify(o);
    if (o.command == "report") return Report(o);
    if (o.command == "probe") return Probe(o);
    if (o.command == "goal") {
        // The goal pass of generate alone, over the files in --dir.
        const int left = MeetTheGoal(o.dir, o.seed, o.jobs, o.report, nullptr, o.pass);
        // The pass may have replaced boards, so the manifest is written anew or the next verify
        // would compare against the old files.
        const std::string err = WriteManifest(o.dir);
        if (!err.empty()) std::cerr << "goal: " << err << "\n";
        std::cout << "goal: " << left << " files still short of the goal\n";
        return left || !err.empty() ? 1 : 0;
    }
    // Makes the same test as one round of generate's repeat pass but prints names and leaves the
    // files alone. Keep the two in step, or this list no longer predicts what generate draws
    // again.
    if (o.command == "repeats") {
        // Files that repeat an earlier one or hold a tangle shape already in
        // 2 % of the files, in the order generate draws them again (the
        // 4 × 6 board's files first).
        std::set<std::string> seen, exact;
        std::map<std::string, std::size_t> shapes;
        const std::size_t cap = AllLevelFiles().size() / 50;
        std::vector<LevelFile> order = AllLevelFiles();
        std::stable_partition(order.begin(), order.end(), [&](const LevelFile& f) { return TargetOf(f, o.seed).mapId == 1; });
        for (const LevelFile& f : order) {
            Layout l;
            std::string err;
            if (!ReadLayout(o.dir + "/" + f.Name() + ".json", l, err)) continue;
            const LevelMeasures m = Measure(l, {});
            const std::set<std::string> mine(m.tangleShapes.begin(), m.tangleShapes.end());
            bool repeat = seen.count(m.layoutKey) || seen.count(m.ropesKey) || exact.count(l.Key());
            if (l.board.mapId != 1)
                for (const std::string& s : mine)
                    if (shapes[s] >= cap) repeat = true;
            // A printed file is not tallied, so later files are judged against the kept ones
            // alone. Level number 1 is exempt and falls through to be tallied.
            if (repeat && f.number != 1) {
                std::cout << f.Name() << "\n";
                continue;
            }
            exact.insert(l.Key());
            seen.insert(m.layoutKey);
            seen.insert(m.ropesKey);
            for (const std::string& s : mine) ++shapes[s];
        }
        return 0;
    }
    // Prints the two keys that the repeat test compares, so that one can see why two levels count
    // as alike. Names are used as file names directly, and one that cannot be read prints nothing.
    if (o.command == "keys") {
        for (const std::string& n : o.names) {
            Layout l;
            std::string err;
            if (!ReadLayout(o.dir + "/" + n + ".json", l, err)) continue;
            LevelMeasures m = Measure(l, {});
            std::cout << n << "\n  " << m.ropesKey << "\n  " << m.layoutKey << "\n";
        }
        return 0;
    }
    return Usage();
}
