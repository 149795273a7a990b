/*
 * Checks the rotation, matrix and scalar helpers, then the camera that is built on them. The
 * camera tests share one fixture with a camera looking straight down, and compare its independent
 * paths: screen to world, world to screen, rays and the OpenGL matrix. These must agree with each
 * other, also when the lens shift slides the picture.
 */
#include "EngineFixture.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace plexo::engine::test {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class EulerRoundTrip : public ::testing::TestWithParam<Vec3> {};

TEST_P(EulerRoundTrip, QuaternionGivesTheSameRotationBack) {
    Vec3 e = GetParam();
    Quat q = Quat::Euler(e);
    Vec3 back = q.EulerAngles();
    // Angles may come back in another form, such as 330 for -30, so the test rebuilds a rotation
    // and compares that instead of the numbers.
    Quat q2 = Quat::Euler(back);
    // Same rotation (q and -q are one rotation).
    EXPECT_NEAR(std::fabs(q.Dot(q2)), 1.0f, 1e-5f) << back.x << " " << back.y << " " << back.z;
    // Within one degree of straight up or down, x and z turn about nearly the same axis and the
    // angles lose precision. The inputs 89, 90 and 270 are therefore left to the dot check above.
    if (std::fabs(DeltaAngle(e.x, 90)) > 1 && std::fabs(DeltaAngle(e.x, 270)) > 1) {
        Quat q3 = Quat::Euler(back);
        ExpectNear(q3 * Vec3{1, 2, 3}, q * Vec3{1, 2, 3});
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(Vec3{0, 0, 0}, Vec3{90, 0, 0}, Vec3{0, 90, 0}, Vec3{0, 0, 90},
                                           Vec3{30, 45, 60}, Vec3{-30, 200, 10}, Vec3{0, 0, 180},
                                           Vec3{10, 350, 355}, Vec3{89, 10, 20}, Vec3{270, 0, 0}));

TEST(EulerOrder, ZThenXThenY) {
    // Forward (+z) under z=90 stays, then x=90 points it down, then y=90 leaves down alone.
    ExpectNear(Quat::Euler(90, 90, 90) * Vec3::Forward(), {0, -1, 0});
    // Right (+x): z=90 turns it to +y, x=90 turns +y to +z, y=90 turns +z to +x.
    ExpectNear(Quat::Euler(90, 90, 90) * Vec3::Right(), {1, 0, 0});
    // Left-handed y turn: +z goes to +x.
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), {1, 0, 0});
}

TEST(MathTest, MatrixInverseAndLookRotation) {
    // Unequal scales and a turn about all three axes, so an inverse that merely transposed the
    // rotation would fail.
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 3, 4});
    Mat4 id = m * m.Inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.At(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    ExpectNear(m.MultiplyPoint({0, 0, 0}), {1, 2, 3});
    Quat q = LookRotation({0, -1, 0}, {0, 0, 1});
    ExpectNear(q * Vec3::Forward(), {0, -1, 0});
    ExpectNear(q * Vec3::Up(), {0, 0, 1});
}

TEST(MathTest, ScalarAndDirectionHelpers) {
    EXPECT_FLOAT_EQ(Repeat(370, 360), 10);
    // The result is lifted into 0..360; a plain fmod would keep the sign and give -10.
    EXPECT_FLOAT_EQ(Repeat(-10, 360), 350);
    // The value climbs to 2 and turns back, so 3 lands on 2 - 1 = 1.
    EXPECT_FLOAT_EQ(PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(InverseLerp(10, 20, 15), 0.5f);
    EXPECT_NEAR(Angle(Vec3::Right(), Vec3::Forward()), 90, 1e-4);
    ExpectNear(FromToRotation({1, 0, 0}, {0, 0, 1}) * Vec3{1, 0, 0}, {0, 0, 1});
    // Opposite vectors have a zero cross product and so give no turning axis; the function has to
    // pick a perpendicular one itself.
    ExpectNear(FromToRotation({0, 1, 0}, {0, -1, 0}) * Vec3{0, 1, 0}, {0, -1, 0});
    EXPECT_TRUE(Approximately(0.1f + 0.2f, 0.3f));
    // Goes the short way, 20 degrees up through 360, not down through 180. The result is not
    // wrapped, hence 360 and not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4);
}

class CameraTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* n = Node::Create("Main Camera");
        n->tag = Camera::kMainTag;
        n->localPosition = {0, 10, 0};
        // Pitching by 90 turns forward to -y and up to +z. From height 10, the plane y = 0 lies at
        // depth 10, the depth used below.
        n->SetLocalEulerAngles({90, 0, 0});
        cam = n->AddBehaviour<Camera>();
        cam->fieldOfView = 60;
    }
    Camera* cam = nullptr;
};

TEST_F(CameraTest, LookingStraightDownScreenRightIsXAndScreenUpIsZ) {
    ASSERT_EQ(Camera::main(), cam);
    float w = 1080, h = 1920;
    Ray centre = cam->ScreenPointToRay(Vec2{w / 2, h / 2});
    ExpectNear(centre.direction, {0, -1, 0});
    // Solves origin.y + t * direction.y = 0 for the point where the ray meets the ground.
    float t = -centre.origin.y / centre.direction.y;
    ExpectNear(centre.GetPoint(t), {0, 0, 0});
    ExpectNear(cam->ScreenToWorldPoint({w / 2, h / 2, 10}), {0, 0, 0});
    Vec3 right = cam->ScreenToWorldPoint({w, h / 2, 10});
    Vec3 up = cam->ScreenToWorldPoint({w / 2, h, 10});
    EXPECT_GT(right.x, 1.0f);
    EXPECT_NEAR(right.z, 0, 1e-4);
    EXPECT_GT(up.z, 1.0f);
    EXPECT_NEAR(up.x, 0, 1e-4);
    // Vertical field of view: the top edge at depth 10 is 10 * tan(30 deg) away.
    EXPECT_NEAR(up.z, 10 * std::tan(30 * kDeg2Rad), 1e-3);
    EXPECT_NEAR(right.x, 10 * std::tan(30 * kDeg2Rad) * w / h, 1e-3);
}

// Each mapping with the picture slid (lens shift) as the banner room slides it.
constexpr Vec2 kShifts[] = {{0, 0}, {0, 0.06f}, {0.03f, -0.1f}};

TEST_F(CameraTest, WorldToScreenInvertsScreenToWorld) {
    for (Vec2 shift : kShifts) {
        cam->lensShift = shift;
        Vec3 s{200, 1500, 7.5f};
        Vec3 world = cam->ScreenToWorldPoint(s);
        // The z component is compared too, so the depth of 7.5 must survive the round trip along
        // with the pixels.
        ExpectNear(cam->WorldToScreenPoint(world), s, 1e-2f);
    }
}

TEST_F(CameraTest, OpenGlMatricesAgreeWithScreenMapping) {
    for (Vec2 shift : kShifts) {
        cam->lensShift = shift;
        Vec3 world{1.5f, 0, -2.0f};
        Vec3 screen = cam->WorldToScreenPoint(world);
        Vec3 ndc = cam->viewProjectionMatrix().MultiplyPoint(world);
        // OpenGL coordinates run from -1 to 1, so adding 1, halving and multiplying by the screen
        // size gives pixels.
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 1080, screen.x, 1e-2) << shift.x;
        EXPECT_NEAR((ndc.y + 1) * 0.5f * 1920, screen.y, 1e-2) << shift.y;
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

// Sliding the picture moves where a thing is drawn, not the ray that reaches it.
TEST_F(CameraTest, ALensShiftMovesThePictureNotTheRays) {
    const Vec3 pinHead{2.5f, 0.4f, -4.0f};
    const Vec3 before = cam->WorldToScreenPoint(pinHead);
    const Ray straight = cam->ScreenPointToRay(before);
    cam->lensShift = {0, 0.06f};
    const Vec3 after = cam->WorldToScreenPoint(pinHead);
    // The shift is a fraction of the screen: 0.06 x 1920 moves the picture up by 115.2 pixels.
    EXPECT_NEAR(after.y - before.y, 0.06f * 1920, 1e-2);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    const Ray shifted = cam->ScreenPointToRay(after);
    ExpectNear(shifted.origin, straight.origin);
    // Picking relies on this: a tap on the moved picture must still reach the same object in the
    // world.
    ExpectNear(shifted.direction, straight.direction);
}

TEST_F(CameraTest, MainNeedsTheTagAndAnActiveCamera) {
    cam->node()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->node()->SetActive(true);
    // The node is active again here, so the missing tag alone makes the lookup fail.
    cam->node()->tag = "Untagged";
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace plexo::engine::test
