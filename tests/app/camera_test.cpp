#include <gtest/gtest.h>

#include "app/render/Camera.h"

namespace plexo::app {
namespace {

glm::vec2 ToScreen(const CameraMatrices& c, glm::vec3 p) {
    glm::vec4 q = c.proj * c.view * glm::vec4(p, 1);
    return glm::vec2(q) / q.w;
}

TEST(Camera, LookingDownScreenRightIsPlusXAndScreenUpIsPlusZ) {
    CameraMatrices c = MakeCamera({0, 10, 0}, EulerMatrix({90, 0, 0}), 55, 540.0f / 960.0f, 0.3f, 100);
    glm::vec2 o = ToScreen(c, {0, 0, 0});
    EXPECT_NEAR(o.x, 0, 1e-5f);
    EXPECT_NEAR(o.y, 0, 1e-5f);
    glm::vec2 right = ToScreen(c, {1, 0, 0}), up = ToScreen(c, {0, 0, 1});
    EXPECT_GT(right.x, 0.05f);
    EXPECT_NEAR(right.y, 0, 1e-5f);
    EXPECT_GT(up.y, 0.05f);
    EXPECT_NEAR(up.x, 0, 1e-5f);
    // Nearer things are in front: a pin's head above the board has the smaller depth.
    glm::vec4 board = c.proj * c.view * glm::vec4(0, 0, 0, 1), head = c.proj * c.view * glm::vec4(0, 1, 0, 1);
    EXPECT_LT(head.z / head.w, board.z / board.w);
    // The vertical field of view: a point at the top edge of the view at depth 10.
    float half = 10.0f * std::tan(glm::radians(27.5f));
    EXPECT_NEAR(ToScreen(c, {0, 0, half}).y, 1.0f, 1e-4f);
}

// The window slides the picture as the engine camera's lens shift says: by that
// fraction of the screen, at every depth, so the drawn board stays where the
// game's rays find it.
TEST(Camera, ALensShiftSlidesThePictureByThatFractionOfTheScreen) {
    const glm::mat4 down = EulerMatrix({90, 0, 0});
    const CameraMatrices plain = MakeCamera({0, 10, 0}, down, 60.5f, 540.0f / 960.0f, 0.3f, 100);
    const CameraMatrices slid = MakeCamera({0, 10, 0}, down, 60.5f, 540.0f / 960.0f, 0.3f, 100, {0.02f, 0.06f});
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(2.5f, 0.4f, -3.5f), glm::vec3(-1, 0, 4)}) {
        EXPECT_NEAR(ToScreen(slid, p).y - ToScreen(plain, p).y, 0.12f, 1e-5f);
        EXPECT_NEAR(ToScreen(slid, p).x - ToScreen(plain, p).x, 0.04f, 1e-5f);
    }
}

TEST(Camera, EulerAnglesTurnZThenXThenY) {
    glm::mat4 r = EulerMatrix({90, 90, 0});
    // Forward turned 90° about x points down, then 90° about y it still points down.
    glm::vec3 f = glm::vec3(r * glm::vec4(0, 0, 1, 0));
    EXPECT_NEAR(f.y, -1, 1e-5f);
    // Right turned about x stays right, then about y (left-handed) goes to -z.
    glm::vec3 x = glm::vec3(r * glm::vec4(1, 0, 0, 0));
    EXPECT_NEAR(x.z, -1, 1e-5f);
}

}  // namespace
}  // namespace plexo::app
