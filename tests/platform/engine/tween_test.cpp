/*
 * Runs tweens on nodes and on plain values through whole engine frames, then checks where they end
 * and how often their completion callbacks run. Callbacks capture the test's locals by reference,
 * which holds because those locals outlive the Frames calls that fire them. The closing
 * parameterized test needs no engine and checks single points of the easing curves.
 */
#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Tween.h"

namespace plexo::engine::test {
namespace {

class TweenTest : public EngineTest {};

TEST_F(TweenTest, MoveReachesItsEndAndCompletesExactlyOnce) {
    Node* n = Node::Create("n");
    int done = 0;
    Tweens::Move(n, {3, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    // 15 frames are 0.25 s, half of the linear move, hence x = 1.5. The 30 that follow run well
    // past the end, so a second completion call would show up.
    Frames(15);
    EXPECT_NEAR(n->position().x, 1.5f, 1e-4);
    EXPECT_EQ(done, 0);
    Frames(30);
    EXPECT_FLOAT_EQ(n->position().x, 3.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, CompletionMayStartAnotherTween) {
    Node* n = Node::Create("n");
    std::vector<int> order;
    // Each move lasts about six frames. The second is created from inside the first one's
    // callback, while the engine is still handling the finished tween.
    Tweens::LocalMove(n, {1, 0, 0}, 0.1f).OnComplete([&] {
        order.push_back(1);
        Tweens::LocalMove(n, {1, 2, 0}, 0.1f).OnComplete([&] { order.push_back(2); });
    });
    Frames(30);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(n->localPosition.y, 2.0f);
}

TEST_F(TweenTest, KillNeverCallsBackKillCompleteCallsBackOnce) {
    Node* n = Node::Create("n");
    int a = 0, b = 0;
    Tween t1 = Tweens::Scale(n, 2.0f, 1.0f).OnComplete([&] { ++a; });
    Tween t2 = Tweens::LocalMove(n, {5, 0, 0}, 1.0f).OnComplete([&] { ++b; });
    Frames(10);
    t1.Kill();
    // Kill(true) puts the node at its end value and calls back at once; the repeat must do
    // nothing, so b stays 1. The plain Kill above leaves the scale partway, below 2.
    t2.Kill(true);
    t2.Kill(true);
    Frames(120);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_FLOAT_EQ(n->localPosition.x, 5.0f);
    EXPECT_LT(n->localScale.x, 2.0f);
    EXPECT_FALSE(t1.IsActive());
    EXPECT_FALSE(t1.IsComplete());
    EXPECT_TRUE(t2.IsComplete());
}

TEST_F(TweenTest, KillByTargetAndDestroyedTargetsDieSilently) {
    Node* a = Node::Create("a");
    Node* b = Node::Create("b");
    int calls = 0;
    Tweens::Move(a, {1, 1, 1}, 1.0f).OnComplete([&] { ++calls; });
    Tweens::Rotate(a, {0, 90, 0}, 1.0f).OnComplete([&] { ++calls; });
    Tweens::Move(b, {1, 1, 1}, 1.0f).OnComplete([&] { ++calls; });
    // The returned count covers both the move and the rotation on this node, but not the move on
    // b.
    EXPECT_EQ(Tweens::Kill(a), 2);
    Destroy(b);
    Frames(90);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, RotationTakesTheShortestWayThroughZero) {
    Node* n = Node::Create("n");
    n->SetLocalEulerAngles({0, 0, 350});
    Tweens::Rotate(n, {0, 0, 10}, 1.0f).SetEase(Ease::Linear);
    float maxAwayFromZero = 0;
    bool passedZero = false;
    for (int i = 0; i < 70; ++i) {
        Engine::Tick(1.0 / 60.0);
        float z = n->eulerAngles().z;
        // Maps 350 to -10, so the distance from zero can be compared on both sides. The turn
        // covers 20 degrees in 60 frames, a third of a degree each, so it cannot step over the 0.5
        // degree window.
        float signedZ = z > 180 ? z - 360 : z;
        maxAwayFromZero = std::max(maxAwayFromZero, std::fabs(signedZ));
        if (std::fabs(signedZ) < 0.5f) passedZero = true;
    }
    EXPECT_TRUE(passedZero);
    EXPECT_LE(maxAwayFromZero, 10.01f);  // never swings the long way round through 180
    EXPECT_NEAR(n->eulerAngles().z, 10.0f, 1e-3);
}

TEST_F(TweenTest, DelayUnscaledTimeAndFadeThroughSetter) {
    float alpha = 1.0f;
    int done = 0;
    Time::SetTimeScale(0.0f);
    Tweens::Fade([&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f)
        .SetDelay(0.5f)
        .SetUpdate(true)
        .OnComplete([&] { ++done; });
    // The delay takes 30 frames, so after 29 the value is untouched. 32 more make 61, just past
    // the 60 needed for delay and fade together.
    Frames(29);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    Frames(32);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    EXPECT_EQ(done, 1);
    // With game time and a zero time scale nothing moves.
    Tweens::Fade([&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f);
    Frames(60);
    EXPECT_FLOAT_EQ(alpha, 0.0f);
}

TEST_F(TweenTest, JumpArcsAboveThePathAndLandsOnTarget) {
    Node* n = Node::Create("n");
    float highest = 0;
    // The height is sampled on each update, because by the time Frames returns the node is back at
    // y = 0.
    Tweens::Jump(n, {2, 0, 0}, 1.0f, 1, 0.5f).SetEase(Ease::Linear).OnUpdate([&] {
        highest = std::max(highest, n->position().y);
    });
    Frames(40);
    EXPECT_NEAR(highest, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(n->position().x, 2.0f);
    EXPECT_FLOAT_EQ(n->position().y, 0.0f);
}

struct EaseCase {
    Ease ease;
    float at, expected;
};
class EaseValues : public ::testing::TestWithParam<EaseCase> {};
TEST_P(EaseValues, KnownPoints) {
    EXPECT_NEAR(Evaluate(GetParam().ease, GetParam().at), GetParam().expected, 1e-6);
}
// The in-out curve is checked on both halves: 2 * 0.25² = 0.125 at a quarter, and 1 - 2 * 0.25² =
// 0.875 at three quarters.
INSTANTIATE_TEST_SUITE_P(Eases, EaseValues,
                         ::testing::Values(EaseCase{Ease::Linear, 0.25f, 0.25f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
                                           EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                                           EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
                                           EaseCase{Ease::InOutQuad, 0.75f, 0.875f},
                                           EaseCase{Ease::OutQuad, 1.0f, 1.0f}, EaseCase{Ease::InQuad, 0.0f, 0.0f}));

}  // namespace
}  // namespace plexo::engine::test
