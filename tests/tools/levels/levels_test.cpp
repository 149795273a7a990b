// The level tool: the same seed makes the same files, the manifest catches a
// changed file, the verifier accepts a generated level and rejects broken ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "Curve.h"
#include "GameHarness.h"
#include "Generator.h"
#include "Goal.h"
#include "Manifest.h"
#include "Measures.h"
#include "Pipeline.h"
#include "Planner.h"
#include "RecordIO.h"
#include "Sha256.h"
#include "game/LevelRecordJson.h"

namespace fs = std::filesystem;
using namespace plexo;
using namespace plexo::levels;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LevelTool : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("plexo-levels-test-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "a" / "Levels");
        fs::create_directories(root / "b" / "Levels");
        game = std::make_unique<GameHarness>((root / "work").string());
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(root);
    }
    std::string Dir(const char* which) { return (root / which / "Levels").string(); }
    LevelInfo Make(const char* which, const char* name) {
        LevelFile f;
        EXPECT_TRUE(ParseLevelFileName(name, f)) << name;
        return GenerateFile(f, 7, Dir(which), *game);
    }
    fs::path root;
    std::unique_ptr<GameHarness> game;
};

TEST(LevelFiles, NamesAndLimitsFollowTheGamesFileChoice) {
    auto all = AllLevelFiles();
    EXPECT_EQ(all.size(), 2179u);
    struct Case {
        const char* name;
        bool ok;
        LimitKind limit;
    } cases[] = {
        {"Level 1", true, LimitKind::None},     {"Level 729", true, LimitKind::None},
        {"Level 730", true, LimitKind::Time},   {"Level 950", true, LimitKind::Time},
        {"Level 500_0", true, LimitKind::Moves}, {"Level 501_0", true, LimitKind::Time},
        {"Level 729_0.json", true, LimitKind::Time}, {"Level 500_1", true, LimitKind::Time},
        {"Level 730_0", false, LimitKind::None}, {"Level 501_1", false, LimitKind::None},
        {"Level 951", false, LimitKind::None},  {"Level 0", false, LimitKind::None},
        {"Level 12_2", false, LimitKind::None}, {"Level x", false, LimitKind::None},
    };
    for (const auto& c : cases) {
        LevelFile f;
        ASSERT_EQ(ParseLevelFileName(c.name, f), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(LimitOf(f), c.limit) << c.name;
        }
    }
}

// The verifier's workers hand their rows over as CSV text: every set of
// mechanics must come back as it went, "blocked" without a "locked" it only
// spells (every level with blocked slots used to gain locked pins there).
TEST(LevelFiles, MechanicsSurviveTheReportRow) {
    for (unsigned bits = 0; bits < 32; ++bits) {
        LevelInfo i;
        i.file = "Level 9";
        i.mechanics = bits;
        LevelInfo back;
        ASSERT_TRUE(LevelInfo::FromCsv(i.CsvRow(), back)) << i.CsvRow();
        EXPECT_EQ(back.mechanics, bits) << i.CsvRow();
        EXPECT_EQ(MechanicBits(MechanicNames(bits)), bits) << MechanicNames(bits);
    }
    EXPECT_EQ(MechanicBits("blocked"), static_cast<unsigned>(kBlockedSlots));
    EXPECT_EQ(MechanicBits("none"), 0u);
    EXPECT_EQ(MechanicBits("unlocked+blockedx"), 0u);
}

TEST(LevelFiles, Sha256MatchesKnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(LevelFiles, TutorialIsSolvedByPinTwoOntoTheTutorialSlot) {
    Layout l = TutorialLayout();
    l.over = {{1, 0}};
    Rules rules(l, TutorialRuleDef());
    Plan plan = FindPlan(rules, true);
    ASSERT_TRUE(plan.found);
    ASSERT_EQ(plan.moves.size(), 1u);
    EXPECT_EQ(plan.moves[0].pin, 2);
    EXPECT_EQ(plan.moves[0].to, (Slot{2, 4}));
    // The slot under (0.5, 0, 1.5) on a 4 × 6 board.
    V2 c = l.board.Centre({2, 4});
    EXPECT_FLOAT_EQ(c.x, 0.5f);
    EXPECT_FLOAT_EQ(c.z, 1.5f);
}

// A 6 × 8 board with a three-rope knot, a rope apart, a column and a locked pin.
Layout KnotFixture() {
    Layout l;
    l.board.mapId = 3;
    l.pins = {{{1, 1}, false}, {{3, 3}, false}, {{1, 3}, false}, {{3, 1}, true},
              {{2, 0}, false}, {{2, 4}, false}, {{5, 6}, false}, {{5, 7}, false}};
    l.ropes = {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
    l.columns = {{4, 4}};
    l.over = {{1, 0}, {2, 0}, {2, 1}};
    return l;
}

// The board mirrored across its diagonal, moved onto a bigger board, its
// ropes in another order (so in other colours).
Layout Turned(const Layout& l) {
    Layout t = l;
    t.board.mapId = 5;
    for (PinDef& p : t.pins) p.slot = {p.slot.r, p.slot.c + 1};
    for (Slot& s : t.columns) s = {s.r, s.c + 1};
    std::reverse(t.ropes.begin(), t.ropes.end());
    return t;
}

TEST(LevelMeasures, TanglesSpansAndRepeatsUnderTurnsMirrorsAndRecolouring) {
    const Layout l = KnotFixture();
    const LevelMeasures m = Measure(l, {{0, {0, 2}}, {4, {0, 0}}, {0, {2, 2}}});
    EXPECT_EQ(m.plan, 3);
    EXPECT_TRUE(m.parking);  // pin 0 is put down and picked up again
    EXPECT_FALSE(Measure(l, {{0, {0, 2}}, {4, {0, 0}}}).parking);
    EXPECT_EQ(m.largestTangle, 3);
    EXPECT_EQ(m.tangles, 1);
    EXPECT_EQ(m.spanMin, 2);
    EXPECT_EQ(m.spanMax, 5);
    EXPECT_NEAR(m.extent, 5.0 * 8.0 / 48.0, 1e-9);

    const LevelMeasures t = Measure(Turned(l), {});
    EXPECT_EQ(t.layoutKey, m.layoutKey);
    EXPECT_EQ(t.ropesKey, m.ropesKey);
    ASSERT_EQ(t.tangleShapes.size(), 1u);
    EXPECT_EQ(t.tangleShapes[0], m.tangleShapes[0]);

    // An obstacle or a lock moved: another layout, the same ropes.
    Layout moved = l;
    moved.columns = {{0, 6}};
    EXPECT_NE(Measure(moved, {}).layoutKey, m.layoutKey);
    EXPECT_EQ(Measure(moved, {}).ropesKey, m.ropesKey);
    Layout unlocked = l;
    unlocked.pins[3].locked = false;
    EXPECT_NE(Measure(unlocked, {}).layoutKey, m.layoutKey);
    // A rope moved by one slot is another level.
    Layout other = l;
    other.pins[7].slot = {4, 7};
    EXPECT_NE(Measure(other, {}).ropesKey, m.ropesKey);
}

TEST(LevelMeasures, ColoursSetLinkedRopesApartAndKeepTheLayering) {
    // Thirteen ropes: the thirteenth wears the first one's colour again, and
    // it crosses the first one, lying on it (so it must stay later).
    Layout l;
    l.board.mapId = 5;
    auto rope = [&](Slot a, Slot b) {
        l.pins.push_back({a, false});
        l.pins.push_back({b, false});
        l.ropes.push_back({static_cast<int>(l.pins.size()) - 2, static_cast<int>(l.pins.size()) - 1});
    };
    rope({0, 2}, {2, 4});
    for (int r = 0; r < 9; ++r) rope({4, r}, {5, r});
    rope({7, 0}, {7, 2});
    rope({7, 4}, {7, 6});
    rope({0, 4}, {2, 2});
    l.over = {{12, 0}};
    l.keyRopes = {12};
    ASSERT_EQ(RopeLinks(l)[0], std::vector<int>{12});
    ASSERT_TRUE(AssignColours(l, 3));
    ASSERT_EQ(l.over.size(), 1u);
    EXPECT_GT(l.over[0].first, l.over[0].second);  // the upper rope still falls later
    const auto links = RopeLinks(l);
    for (std::size_t i = 0; i < links.size(); ++i)
        for (int j : links[i]) EXPECT_GE(ColourGap(static_cast<int>(i), j), kClearColourGap) << i << " " << j;
    EXPECT_EQ(l.keyRopes[0], l.over[0].first);  // the key moved with its rope
    EXPECT_LT(ColourGap(0, 12), 1e-9);
    EXPECT_GT(ColourGap(0, 1), kClearColourGap);
}

TEST(LevelFiles, CurveDeepensWithAWaveAndHarderVariants) {
    for (int n = 11; n <= 950; ++n) {
        EXPECT_GT(PlanTarget(n, Variant::V0), PlanTarget(n, Variant::Base)) << n;
        EXPECT_GT(PlanTarget(n, Variant::V1), PlanTarget(n, Variant::V0) + 1) << n;
        if (n % 10 == 1 && n + 9 <= 950) {
            int peaks = 0, breathers = 0;
            for (int k = n; k < n + 10; ++k) {
                peaks += IsPeak(k);
                breathers += IsBreather(k);
            }
            EXPECT_EQ(peaks, 1) << n;
            EXPECT_EQ(breathers, 1) << n;
        }
    }
    EXPECT_LE(PlanTarget(10, Variant::V1), 3.0);
    EXPECT_GE(PlanTarget(600, Variant::Base), 11.0);
}

TEST(LevelGoal, FilesShortOfTheGoalAreFoundWithBoundsThatMendThem) {
    // Every base level 12 moves with a parking move and its ropes over the
    // board: a plateau, so every ten lacks its peak and breather but 501-510.
    std::map<std::pair<int, int>, Stored> st;
    for (int d = 0; d <= 1; ++d)
        for (int n = 1; n <= LastNumber(d); ++n) {
            Stored s;
            s.present = true;
            s.plan = 12;
            s.parking = d == 0;
            st[{d, n}] = s;
        }
    st[{0, 508}].plan = 16;
    st[{0, 510}].plan = 8;
    st[{0, 303}].extent = 0.3;
    st[{1, 603}].plan = 11;
    st[{1, 528}].plan = 18;
    auto find = [](const std::vector<Want>& w, int n) -> const Want* {
        for (const Want& x : w)
            if (x.file.number == n) return &x;
        return nullptr;
    };
    const auto base = GoalMisses(st, 0);
    EXPECT_EQ(find(base, 508), nullptr);
    EXPECT_EQ(find(base, 510), nullptr);
    EXPECT_EQ(find(base, 505), nullptr);
    const Want* peak = find(base, 518);
    ASSERT_NE(peak, nullptr);
    EXPECT_EQ(peak->lo, 15);  // 12 and a fifth of it, rounded up
    EXPECT_EQ(peak->tweak.minPlan, 15);
    const Want* rest = find(base, 520);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->hi, 9);
    EXPECT_EQ(rest->lo, 7);
    const Want* bunched = find(base, 303);
    ASSERT_NE(bunched, nullptr);
    EXPECT_TRUE(bunched->spread);
    EXPECT_EQ(bunched->lo, 11);  // an ordinary level keeps its place in the ten
    EXPECT_EQ(bunched->hi, 12);  // and stays no longer than its _0 (12)
    // A peak is raised no further than the _0 above it when that _0 is long
    // enough for the peak; past a _0 too short for it, by a move at most.
    const Want* capped = find(base, 528);
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->lo, 15);
    EXPECT_EQ(capped->hi, 18);
    EXPECT_EQ(capped->tweak.maxPlan, 18);
    EXPECT_EQ(peak->hi, 16);
    EXPECT_EQ(peak->tweak.maxPlan, 16);
    // A base file longer than its _0 (11) comes down to it rather than wait
    // for a _0 the draws may not find.
    const Want* over = find(base, 603);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->why, "longer than the variant above");
    EXPECT_EQ(over->lo, 10);
    EXPECT_EQ(over->hi, 11);
    for (const Want& w : base) EXPECT_FALSE(w.parking) << w.file.Name();
    // The variant: one file easier than its base, and no parking at all past 200.
    const auto v0 = GoalMisses(st, 1);
    const Want* easier = find(v0, 603);
    ASSERT_NE(easier, nullptr);
    EXPECT_GE(easier->lo, 12);
    // Reworked first: the variant from the base board grown, a peak from its
    // own board grown, a breather and a file over its variant eased.
    EXPECT_EQ(easier->from.Name(), "Level 603");
    EXPECT_GT(easier->grow, 0);
    EXPECT_EQ(peak->from.Name(), "Level 518");
    EXPECT_GT(peak->grow, 0);
    EXPECT_LT(rest->grow, 0);
    EXPECT_LT(over->grow, 0);
    EXPECT_EQ(bunched->grow, 0);  // no board to keep: drawn afresh
    int parking = 0;
    for (const Want& w : v0) parking += w.parking && w.file.number > 200 && w.file.number <= 500;
    EXPECT_GE(parking, 100);  // a third of 201-500, and some to spare
    Stored s = st[{0, 518}];
    EXPECT_FALSE(Meets(*peak, s));
    s.plan = 15;
    EXPECT_TRUE(Meets(*peak, s));
    s = st[{0, 303}];
    EXPECT_FALSE(Meets(*bunched, s));
    s.extent = 0.6;
    EXPECT_TRUE(Meets(*bunched, s));
}

TEST(LevelGenerator, ReworkedBoardsKeepWhatTheyDoNotChange) {
    // Knots of Level 260_0's target, grown by a rope and eased by one (a
    // tight knot may have no room for either: a few boards are drawn).
    const LevelFile f{260, Variant::V0};
    const FileTarget t = TargetOf(f, 7);
    using Ends = std::pair<std::pair<int, int>, std::pair<int, int>>;
    auto ends = [](const Layout& l, int r) {
        const RopeDef& rd = l.ropes[static_cast<std::size_t>(r)];
        Slot a = l.pins[static_cast<std::size_t>(rd.a)].slot, b = l.pins[static_cast<std::size_t>(rd.b)].slot;
        const std::pair<int, int> p{a.c, a.r}, q{b.c, b.r};
        return p < q ? Ends{p, q} : Ends{q, p};
    };
    auto crossings = [&](const Layout& l) {
        std::set<std::pair<Ends, Ends>> out;  // (upper, lower) by their ends
        for (auto [u, d] : l.over) out.insert({ends(l, u), ends(l, d)});
        return out;
    };
    int grown = 0, eased = 0, draws = 0;
    for (int salt = 0; salt < 12 && (grown < 3 || eased < 3); ++salt) {
        const auto c = DrawBoard(t, f, 7, salt, draws, 1, 1500);
        if (!c) continue;
        const auto before = crossings(c->layout);
        for (std::uint64_t k = 1; k <= 10; ++k) {
            Random rng(k);
            if (auto g = TryDeepen(c->layout, t, rng, 1)) {
                ++grown;
                EXPECT_EQ(g->layout.ropes.size(), c->layout.ropes.size() + 1);
                const auto after = crossings(g->layout);
                // Every crossing still there, the same rope on top.
                for (const auto& x : before) EXPECT_TRUE(after.count(x)) << salt << " " << k;
                EXPECT_EQ(MechanicsOf(g->layout), MechanicsOf(c->layout));
                EXPECT_GE(g->plan.moves.size(), c->plan.moves.size()) << salt << " " << k;
            }
            Random rng2(k);
            if (auto e = TryLighten(c->layout, t, rng2, 1)) {
                ++eased;
                ASSERT_EQ(e->layout.ropes.size() + 1, c->layout.ropes.size());
                for (const auto& x : crossings(e->layout)) EXPECT_TRUE(before.count(x)) << salt << " " << k;
                EXPECT_EQ(MechanicsOf(e->layout), MechanicsOf(c->layout));
                EXPECT_EQ(e->layout.keyRopes.size(), c->layout.keyRopes.size());
                EXPECT_LE(e->plan.moves.size(), c->plan.moves.size()) << salt << " " << k;
            }
        }
    }
    EXPECT_GT(grown, 0);
    EXPECT_GT(eased, 0);
}

TEST(LevelFiles, BreathersRestMoreAsThePlansGrow) {
    for (int n : {60, 300, 800})
        for (Variant v : {Variant::Base, Variant::V0}) {
            const FileTarget t = TargetOf({n, v}, 1);
            const double asked = PlanTarget(n, v);
            EXPECT_TRUE(t.breather);
            EXPECT_EQ(t.maxPlan, t.minPlan) << n;
            EXPECT_LE(t.maxPlan, asked - std::max(3.0, 0.3 * asked) + 0.5) << n;
        }
}

TEST(LevelFiles, CurveTeachesEachMechanicAloneAndNeverBefore) {
    const Introductions in;
    const std::pair<int, unsigned> lessons[] = {{in.blocked, kBlockedSlots}, {in.columns, kColumns},
                                                {in.locked, kLockedPins}, {in.multi, kMultiRopePins},
                                                {in.padlock, kPadlock}};
    for (auto [level, bit] : lessons) {
        for (Variant v : {Variant::Base, Variant::V0, Variant::V1}) {
            FileTarget t = TargetOf({level, v}, 1);
            EXPECT_EQ(t.mechanics, bit) << "level " << level;
            EXPECT_TRUE(t.teaches);
            for (int n = 1; n < level; ++n) EXPECT_EQ(TargetOf({n, v}, 1).mechanics & bit, 0u) << n;
        }
    }
    // Boards grow with the level number and never shrink.
    int last = 1;
    for (int n = 1; n <= 950; ++n) {
        int m = TargetOf({n, Variant::Base}, 1).mapId;
        EXPECT_GE(m, last);
        last = m;
    }
    EXPECT_EQ(last, 5);
}

TEST_F(LevelTool, SameSeedMakesTheSameFiles) {
    for (const char* name : {"Level 2", "Level 45", "Level 120_0"}) {
        LevelInfo a = Make("a", name), b = Make("b", name);
        ASSERT_TRUE(a.passed) << name << ": " << a.error;
        ASSERT_TRUE(b.passed) << name << ": " << b.error;
        std::string fa = ReadAll(fs::path(Dir("a")) / (std::string(name) + ".json"));
        EXPECT_FALSE(fa.empty());
        EXPECT_EQ(fa, ReadAll(fs::path(Dir("b")) / (std::string(name) + ".json"))) << name;
        EXPECT_EQ(a.moves, b.moves);
    }
}

TEST_F(LevelTool, GeneratedFileLoadsInTheGameAndPassesTheVerifier) {
    LevelInfo made = Make("a", "Level 45");
    ASSERT_TRUE(made.passed) << made.error;
    EXPECT_NE(made.mechanics & kPadlock, 0u);
    LevelCreatorSaveData rec;
    std::string text = ReadAll(fs::path(Dir("a")) / "Level 45.json");
    ASSERT_EQ(ParseLevelRecord(text, rec), "");
    EXPECT_EQ(ValidateLevelRecord(rec), "");
    for (const auto& r : rec.ropesData) EXPECT_EQ(r.Particles.size(), 25u);
    LevelInfo v = VerifyFile({45, Variant::Base}, Dir("a"), *game);
    EXPECT_TRUE(v.passed) << v.error;
    EXPECT_GE(v.solution, 1);
}

TEST_F(LevelTool, VerifierRejectsBrokenLevels) {
    ASSERT_TRUE(Make("a", "Level 100_0").passed);
    const fs::path file = fs::path(Dir("a")) / "Level 100_0.json";
    LevelCreatorSaveData good;
    ASSERT_EQ(ParseLevelRecord(ReadAll(file), good), "");
    ASSERT_TRUE(good.HasMoveCount);
    auto verifyWith = [&](const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return VerifyFile({100, Variant::V0}, Dir("a"), *game);
    };
    // Fewer moves allowed than the level needs.
    LevelCreatorSaveData tight = good;
    tight.MoveCount = 0;
    LevelInfo v = verifyWith(RecordJson(tight));
    EXPECT_FALSE(v.passed);
    // A file that is not a level record.
    v = verifyWith("{\"pinsData\": 3}");
    EXPECT_FALSE(v.passed);
    EXPECT_NE(v.error.find("pinsData"), std::string::npos) << v.error;
    // A rope with too few points.
    LevelCreatorSaveData shortRope = good;
    shortRope.ropesData[0].Particles.resize(10);
    v = verifyWith(RecordJson(shortRope));
    EXPECT_FALSE(v.passed);
    EXPECT_FALSE(v.error.empty());
    // Ropes spread apart so that nothing is tangled: won with no move.
    LevelCreatorSaveData loose;
    loose.MapId = 5;
    loose.HasMoveCount = true;
    loose.MoveCount = 5;
    Layout l;
    l.board.mapId = 5;
    l.pins = {{{0, 0}, false}, {{0, 2}, false}, {{7, 0}, false}, {{7, 2}, false}};
    l.ropes = {{0, 1}, {2, 3}};
    l.hasMoveCount = true;
    l.moveCount = 5;
    v = verifyWith(RecordJson(ToRecord(l, DropShapes(l))));
    EXPECT_FALSE(v.passed);
}

// A malformed file is outside input: the game refuses it with one clear line
// and keeps running.
TEST_F(LevelTool, GameRefusesMalformedFileWithoutCrashing) {
    const fs::path file = fs::path(Dir("a")) / "Level 3.json";
    for (const char* text : {"", "{", "{\"ropesData\": [{\"Particles\": [1, 2]}]}", "{\"MapId\": 99}"}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        ReplayResult r = game->Replay((root / "a").string(), {3, Variant::Base}, {{0, {1, 1}}});
        EXPECT_FALSE(r.loaded) << text;
        EXPECT_FALSE(r.won);
        EXPECT_NE(r.error.find("Level 3"), std::string::npos) << text << " -> " << r.error;
    }
}

TEST_F(LevelTool, ManifestCatchesChangedMissingAndUnlistedFiles) {
    const fs::path d = Dir("a");
    std::ofstream(d / "Level 1.json") << "{}";
    std::ofstream(d / "Level 2.json") << "{\"MapId\":1}";
    ASSERT_EQ(WriteManifest(d.string()), "");
    EXPECT_EQ(CheckManifest(d.string()), "");
    std::ofstream(d / "Level 2.json") << "{\"MapId\":2}";
    EXPECT_NE(CheckManifest(d.string()).find("Level 2.json"), std::string::npos);
    ASSERT_EQ(WriteManifest(d.string()), "");
    std::ofstream(d / "Level 3.json") << "{}";
    EXPECT_NE(CheckManifest(d.string()).find("Level 3.json"), std::string::npos);
    fs::remove(d / "Level 3.json");
    fs::remove(d / "Level 1.json");
    EXPECT_NE(CheckManifest(d.string()).find("Level 1.json"), std::string::npos);
}

// The committed content matches its manifest (skipped until content is committed).
TEST(ShippedLevels, MatchTheirManifest) {
    const char* src = std::getenv("PLEXO_SOURCE_DIR");
    const fs::path dir = fs::path(src ? src : ".") / "assets" / "Levels";
    if (!fs::exists(dir / kManifestName)) GTEST_SKIP() << "no generated content in " << dir;
    EXPECT_EQ(CheckManifest(dir.string()), "");
    for (const LevelFile& f : AllLevelFiles()) EXPECT_TRUE(fs::exists(dir / (f.Name() + ".json"))) << f.Name();
}

}  // namespace
