// The loading screen in plexo-sim: `await-loading`, the `loading` state field,
// and how the sim knows a boot is past the loading screen.
#include <cmath>

#include "platform/engine/Node.h"
#include "progression/LoadingScene.h"
#include "scene/GameBoot.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace plexo::sim {
namespace {

// Teaches the sim when a boot is past the loading screen, and lets scripts wait for that moment
// and look at it. The test is the same throughout: the game scene exists in GameBoot. The bool is
// there only so that its initialiser registers the test at program start, before a command can ask
// for it.
const bool pastLoadingSet = [] {
    Sim::SetPastLoading([] { return GameBoot::game() != nullptr; });
    return true;
}();

SimRegistration awaitLoadingCmd(
    "await-loading",
    [](const SimArgs& a) {
        if (a.size() > 2) return SimResult::Fail("usage: await-loading [MAX_SECONDS]");
        int64_t frames = Sim::kLoadingFrameLimit;
        if (a.size() == 2) {
            auto s = a.Number(1);
            if (!s || *s <= 0) return SimResult::Fail("usage: await-loading [MAX_SECONDS] (seconds > 0)");
            // Seconds become whole frames: with frames of 1/60 s, 2 s gives 120. Rounding matters
            // because the division may land just below a whole number, which a plain cast would
            // cut to 119.
            frames = static_cast<int64_t>(std::llround(*s / Sim::kFrameSeconds));
        }
        if (!Sim::AwaitLoading(frames)) return SimResult::Fail("the loading screen is still up");
        return SimResult::Ok("past the loading screen");
    },
    "await-loading [S]  run frames until the game scene is up (at most S seconds; none when already up)");

SimFieldRegistration loadingField("loading", [] {
    nlohmann::json j;
    LoadingScene* l = engine::FindFirstActive<LoadingScene>();
    j["shown"] = l != nullptr;
    // Rounded to three decimals so that scripts can compare it: 0.33349 reads 0.333. Without a
    // loading screen it is 1 once the game scene is up and 0 before.
    j["fill"] = l ? std::round(l->fill * 1000.0) / 1000.0 : (GameBoot::game() ? 1.0 : 0.0);
    j["isFetched"] = LoadingScene::isFetched;
    j["gameScene"] = GameBoot::game() != nullptr;
    return j;
});

}  // namespace
}  // namespace plexo::sim
