// The shipped levels were generated and verified against the rope solver as it
// stands; a solver change that moves a single bit means regenerating them all.
// This plays a handful of real level files in the game (their own plans, a rope
// cut on the way) and compares the solver's state hash along the way against
// the values recorded from that solver. The files are copies kept beside this
// test (golden/Levels), so regenerating the shipped content leaves the check
// standing.
//
// After a change that is meant to alter the results, print the new values with
// PLEXO_PRINT_GOLDEN=1 and regenerate the content before updating the table.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Curve.h"
#include "Pipeline.h"
#include "Rules.h"
#include "game/GameManager.h"
#include "game/GameplayController.h"
#include "game/LevelAssets.h"
#include "game/Vora.h"
#include "game/VoraManager.h"
#include "platform/rope/Solver.h"
#include "progression/DataManager.h"
#include "scene/GameScene.h"
#include "scene/GameplayDriver.h"
#include "scene/GameplayWorld.h"

using namespace plexo;
using namespace plexo::levels;

namespace {

struct Golden {
    const char* file;
    bool cut;              // tear the first rope after the first move
    std::uint64_t hash;    // recorded from the solver the content was verified with
};

// A tutorial, a padlock with its key, columns, late boards of 11 ropes, variants.
const Golden kGolden[] = {
    {"Level 1", false, 0x725c8d16af95bc66ull},
    {"Level 120", true, 0x791995f2389bcff3ull},
    {"Level 333_1", false, 0x15ea541ee1455b48ull},
    {"Level 450_1", true, 0xf2dec032ac421977ull},
    {"Level 610", false, 0x022d01f613c4de24ull},
    {"Level 870", true, 0xc5220a0f12193103ull},
    {"Level 900", false, 0x27e07b4c0e2f45d7ull},
    {"Level 940", false, 0x3bd456f1579b2870ull},
    {"Level 950", true, 0xe0f713d46861bb69ull},
};

constexpr int kMoves = 3;            // moves of the plan played
constexpr int kFramesPerMove = 90;   // 1.5 s after each, every rope still moving
constexpr int kHashEvery = 15;       // frames between samples of the state

void Fold(std::uint64_t& h, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}

// Plays the file as the verifier does (its own level, difficulty and plan) and
// folds the solver's state hash every few frames into one value.
std::uint64_t Play(const std::string& levelsDir, const Golden& g, std::string& error) {
    LevelFile f;
    if (!ParseLevelFileName(g.file, f)) {
        error = "bad name";
        return 0;
    }
    std::vector<Move> moves;
    if (!PlanFile(f, levelsDir, moves, error)) return 0;

    GameplayWorld world;
    LevelAssets::SetLevelRoot(AssetsRootOf(levelsDir));
    GameManager::generalConfig.difficult_level = f.Difficulty();
    GameManager::generalConfig.swap_config.clear();
    GameManager::generalConfig.time_config.clear();
    DataManager::data.currentLevel = f.number;
    world.scene->gameController->node()->SetActive(true);
    GameplayController::LoadLevelSequence();
    if (!LevelAssets::LastError().empty()) {
        error = LevelAssets::LastError();
        return 0;
    }
    rope::Solver& solver = *world.scene->solver;
    std::uint64_t h = 1469598103934665603ull;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            world.driver->Frames(1);
            if (i % kHashEvery == kHashEvery - 1) Fold(h, solver.StateHash());
        }
    };
    frames(120);
    for (int i = 0; i < kMoves && i < static_cast<int>(moves.size()); ++i) {
        if (!world.driver->MovePin(moves[static_cast<std::size_t>(i)].pin, moves[static_cast<std::size_t>(i)].to.c,
                                   moves[static_cast<std::size_t>(i)].to.r, &error))
            return 0;
        Fold(h, solver.StateHash());
        if (i == 0 && g.cut) {
            const auto& ropes = world.scene->voraManager->ropes;
            if (ropes.empty()) {
                error = "no rope to cut";
                return 0;
            }
            ropes.front()->CutVora(10);
        }
        frames(kFramesPerMove);
    }
    return h;
}

TEST(SolverGolden, RealLevelsPlayBitForBitAsRecorded) {
    const char* source = std::getenv("PLEXO_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "PLEXO_SOURCE_DIR names the source tree";
    const std::string levelsDir = std::string(source) + "/tests/tools/levels/golden/Levels";
    const bool print = std::getenv("PLEXO_PRINT_GOLDEN") != nullptr;
    for (const Golden& g : kGolden) {
        std::string error;
        const std::uint64_t h = Play(levelsDir, g, error);
        ASSERT_TRUE(error.empty()) << g.file << ": " << error;
        if (print) std::printf("    {\"%s\", %s, 0x%016" PRIx64 "ull},\n", g.file, g.cut ? "true" : "false", h);
        else EXPECT_EQ(h, g.hash) << g.file << " no longer plays bit for bit as the shipped content was verified";
    }
}

}  // namespace
