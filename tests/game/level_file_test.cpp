/*
 * Checks how a level number and difficulty become a resource path, and how the loader treats a
 * file it cannot use. The fixture gives each test a temporary folder with a Levels subfolder and
 * points the loader at it. Each bad file is made under its own level number, loaded by name and
 * expected to yield null, a matching LastError and one error line in the log. A good file loaded
 * last from the same folder shows that earlier failures do not block it and that LastError is
 * emptied.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>

#include "game/LevelAssets.h"
#include "game/LevelFileChoice.h"
#include "game/LevelRecordJson.h"
#include "platform/engine/Log.h"
#include "platform/engine/ResetRegistry.h"

using namespace plexo;
namespace fs = std::filesystem;

TEST(LevelFileChoice, PathByDifficultyAndLevel) {
    struct Case { int d, n; const char* path; } cases[] = {
        {2, 500, "Levels/Level 500_1"}, {2, 501, "Levels/Level 501_0"}, {2, 729, "Levels/Level 729_0"},
        {2, 730, "Levels/Level 730"},   {1, 729, "Levels/Level 729_0"}, {1, 730, "Levels/Level 730"},
        {1, 12, "Levels/Level 12_0"},   {0, 12, "Levels/Level 12"},     {-1, 3, "Levels/Level 3"},
        {5, 12, "Levels/Level 12_1"},   {0, 950, "Levels/Level 950"},
    };
    // The rows show three bands. At levels 12 and 500 the difficulties 2 and 5 read _1 and
    // difficulty 1 reads _0; at 501 and 729 difficulty 2 drops to _0 as well; at 730 the suffix is
    // gone. Difficulties 0 and -1 use the plain name.
    for (auto c : cases) EXPECT_EQ(LevelResourcePath(c.n, c.d), c.path) << c.d << " " << c.n;
}

namespace {

using namespace plexo::VeyData::CreatorMode;

// A level folder of its own (what `levels DIR` points the game at).
class LevelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetRegistry::ResetAll();
        engine::Log::ClearLines();
        // The process id keeps test programs running at the same time out of each other's folder;
        // the remove_all below clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("plexo_levels_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Levels");
        LevelAssets::SetLevelRoot(root.string());
    }
    void TearDown() override {
        engine::ResetRegistry::ResetAll();
        fs::remove_all(root);
    }
    fs::path File(int level) const { return root / "Levels" / ("Level " + std::to_string(level) + ".json"); }
    void Write(int level, const std::string& text) const {
        std::ofstream(File(level), std::ios::binary | std::ios::trunc) << text;
    }

    // A playable 4 x 6 level: two pins and one straight rope between them.
    static LevelCreatorSaveData Good() {
        LevelCreatorSaveData r;
        r.MapId = 1;
        r.pinsData = {{{-1.5f, 0, -2.5f}, false}, {{1.5f, 0, 2.5f}, false}};
        VoraData v;
        // Point k lies k/24 of the way, so point 12 is (0, 0, 0) and point 24 is over the second
        // pin. The interior-point case relies on that middle when it expects (0, 3e+38, 0).
        for (int k = 0; k < 25; ++k) v.Particles.push_back({{-1.5f + 3.0f * k / 24, 0, -2.5f + 5.0f * k / 24}});
        r.ropesData = {v};
        return r;
    }

    fs::path root;
};

// Each case is a file the game must refuse: it gets one error line naming the
// level and the cause, and the level opens as an empty board.
TEST_F(LevelFiles, BrokenOrHostileFilesAreRefusedWithTheCause) {
    // Some of the file kinds would hang or run on without end if read before being checked:
    // opening a FIFO waits for a writer, and /dev/zero has no end. The links show that the check
    // looks at the target.
    struct Case {
        const char* why;
        std::function<void(const fs::path&)> make;
        std::string error;  // start of the line after the level's name
    } cases[] = {
        {"interior point at 3e38",
         [](const fs::path& f) {
             auto r = Good();
             r.ropesData[0].Particles[12].position.y = 3e38f;
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "ropesData[0].Particles[12].position (0, 3e+38, 0) is not a finite point within the board's reach"},
        {"rope of 100k points",
         [](const fs::path& f) {
             auto r = Good();
             r.ropesData[0].Particles.resize(100000, r.ropesData[0].Particles.back());
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "\"LEVELFILE\" is "},  // a file that size is refused before it is parsed
        {"rope of 40 points",
         [](const fs::path& f) {
             auto r = Good();
             // The added points copy the last one and so lie within reach; only the count is
             // wrong, and the file is small enough to get past the size check.
             r.ropesData[0].Particles.resize(40, r.ropesData[0].Particles.back());
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "ropesData[0]: 40 points, a rope has at most 37"},
        {"400 ropes",
         [](const fs::path& f) {
             auto r = Good();
             r.ropesData.resize(400, r.ropesData[0]);
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "ropesData: 400 ropes, more than the 24 slots of a 4 x 6 board"},
        {"too many pins",
         [](const fs::path& f) {
             auto r = Good();
             r.pinsData.resize(30, r.pinsData[0]);
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "pinsData: 30 pins, more than the 24 slots"},
        {"too many columns",
         [](const fs::path& f) {
             auto r = Good();
             r.columnsData.resize(25, {{0.5f, 0, 0.5f}});
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "columnsData: 25 columns, more than the 24 slots"},
        {"TimeLimit -5",
         [](const fs::path& f) {
             auto r = Good();
             r.HasTimeLimit = true;
             r.TimeLimit = -5;
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "TimeLimit -5: a time limit is 1 … 3600 seconds"},
        {"MoveCount -1",
         [](const fs::path& f) {
             auto r = Good();
             r.HasMoveCount = true;
             r.MoveCount = -1;
             std::ofstream(f) << LevelRecordToJson(r);
         },
         "MoveCount -1: a move limit is 1 … 999 moves"},
        {"FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "\"LEVELFILE\" is a FIFO, not a regular file; not read"},
        {"symlink to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "\"LEVELFILE\" is a character device, not a regular file; not read"},
        {"symlink to /dev/urandom", [](const fs::path& f) { fs::create_symlink("/dev/urandom", f); },
         "\"LEVELFILE\" is a character device"},
        {"sparse file of 1 TiB",
         [](const fs::path& f) {
             // resize_file needs an existing file, so an empty one is made first. Growing it to
             // 2^40 bytes takes up no such space where the file system supports sparse files.
             std::ofstream{f};
             fs::resize_file(f, 1ull << 40);
         },
         "\"LEVELFILE\" is 1 TiB, more than the 1 MiB such a file may have; not read"},
        {"a folder", [](const fs::path& f) { fs::create_directories(f); }, "\"LEVELFILE\" is a folder"},
        {"missing", [](const fs::path&) {}, "not found at LEVELFILE"},
    };
    // The 14 cases use the numbers 1 to 14, and the good file after the loop gets 15. With a
    // shared number, a leftover FIFO or folder would stand in the way of the next case.
    int level = 1;
    for (const auto& c : cases) {
        const fs::path file = File(level);
        const std::string name = "Levels/Level " + std::to_string(level);
        c.make(file);
        // Cleared after the file is made and before Load, so the error count below covers this one
        // Load.
        engine::Log::ClearLines();
        EXPECT_EQ(LevelAssets::Load(name), nullptr) << c.why;
        std::string expected = c.error;
        // 9 is the length of LEVELFILE. The real path is put in here because it depends on the
        // temporary folder and the level number.
        if (auto at = expected.find("LEVELFILE"); at != std::string::npos) expected.replace(at, 9, file.string());
        const std::string prefix = "level file \"" + name + "\": ";
        EXPECT_EQ(LevelAssets::LastError().rfind(prefix + expected, 0), 0u) << c.why << " gave: " << LevelAssets::LastError();
        int errors = 0;
        for (const auto& l : engine::Log::Lines())
            if (l.level == engine::LogLevel::Error) {
                ++errors;
                EXPECT_EQ(l.text, LevelAssets::LastError());
            }
        EXPECT_EQ(errors, 1) << c.why;
        ++level;
    }
    // The same folder still serves a good file.
    Write(level, LevelRecordToJson(Good()));
    auto data = LevelAssets::Load("Levels/Level " + std::to_string(level));
    ASSERT_NE(data, nullptr) << LevelAssets::LastError();
    EXPECT_EQ(data->saveData.ropesData.size(), 1u);
    EXPECT_EQ(LevelAssets::LastError(), "");
}

}  // namespace
