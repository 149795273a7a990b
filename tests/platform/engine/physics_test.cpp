/*
 * Casts rays at sphere, box and capsule colliders and checks which is hit, where, and how far
 * away. Each collider sits on its own node, whose position, rotation, scale, layer and active
 * state decide the result. No frame is run, so a cast must see changes to nodes and colliders at
 * once.
 */
#include "EngineFixture.h"
#include "platform/engine/Node.h"
#include "platform/engine/Physics.h"

namespace plexo::engine::test {
namespace {

class PhysicsTest : public EngineTest {
protected:
    template <class C>
    C* Make(const char* name, Vec3 pos, int layer) {
        Node* n = Node::Create(name);
        n->localPosition = pos;
        n->layer = layer;
        return n->AddBehaviour<C>();
    }
    // Starts at y = 10 and points straight down, so a hit distance is 10 minus the height of the
    // surface.
    Ray Down(float x, float z) { return Ray({x, 10, z}, {0, -1, 0}); }
};

TEST_F(PhysicsTest, NearestHitOnTheMaskWithinTheDistance) {
    auto* low = Make<SphereCollider>("low", {0, 0, 0}, 8);
    auto* high = Make<BoxCollider>("high", {0, 3, 0}, 9);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit, 100, Physics::kAllLayers));
    EXPECT_EQ(hit.collider, high);
    EXPECT_EQ(hit.node, high->node());
    // The unit box at y = 3 has its top at 3.5: 10 - 3.5 = 6.5. The sphere of radius 0.5 below it
    // gives 9.5, so a limit of 9.4 just misses.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4);
    // The argument is a layer number, not a bit pattern.
    ASSERT_TRUE(Physics::Raycast(Down(0, 0), hit, 100, LayerMask(8)));
    EXPECT_EQ(hit.collider, low);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4);
    EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit, 9.4f, LayerMask(8)));
    EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit, 100, LayerMask(3)));
    EXPECT_EQ(Physics::RaycastAll(Down(0, 0), 100, Physics::kAllLayers).size(), 2u);
}

TEST_F(PhysicsTest, InactiveAndDisabledCollidersAreNotHit) {
    auto* s = Make<SphereCollider>("s", {0, 0, 0}, 0);
    RaycastHit hit;
    s->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit));
    s->SetEnabled(true);
    s->node()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit));
    s->node()->SetActive(true);
    EXPECT_TRUE(Physics::Raycast(Down(0, 0), hit));
    Destroy(s->node());
    // The node itself lives on until the late phase, but its collider stops being hit as soon as
    // the destroy is asked for.
    EXPECT_FALSE(Physics::Raycast(Down(0, 0), hit));
}

TEST_F(PhysicsTest, CapsuleStandsAlongItsAxisAndFollowsScale) {
    auto* c = Make<CapsuleCollider>("pin", {2, 0, 0}, 0);
    c->radius = 0.25f;
    // The height includes the caps, so the straight part runs from -0.25 to 0.25. At 0.2 off the
    // axis the cap is met at 0.25 + 0.15 = 0.4.
    c->height = 1.0f;  // vertical: y from -0.5 to 0.5
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Down(2, 0), hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4);
    ASSERT_TRUE(Physics::Raycast(Down(2.2f, 0), hit));  // through the rounded cap
    EXPECT_LT(hit.point.y, 0.5f);
    EXPECT_GT(hit.point.y, 0.25f);
    EXPECT_FALSE(Physics::Raycast(Down(2.3f, 0), hit));
    // From the side it is hit on the cylinder.
    ASSERT_TRUE(Physics::Raycast(Ray({-5, 0.1f, 0}, {1, 0, 0}), hit));
    EXPECT_NEAR(hit.point.x, 1.75f, 1e-4);
    // Doubling the scale doubles the radius to 0.5 and the top to 1.0, so a ray 0.4 off the axis
    // now hits.
    c->node()->localScale = {2, 2, 2};
    ASSERT_TRUE(Physics::Raycast(Down(2, 0), hit));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4);
    ASSERT_TRUE(Physics::Raycast(Down(2.4f, 0), hit));
}

TEST_F(PhysicsTest, RotatedBoxAndARayStartingInside) {
    auto* b = Make<BoxCollider>("b", {0, 0, 0}, 0);
    b->size = {4, 1, 1};
    b->node()->SetLocalEulerAngles({0, 90, 0});  // the long side now runs along z
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Down(0, 1.8f), hit));
    EXPECT_FALSE(Physics::Raycast(Down(1.8f, 0), hit));
    // A ray that starts inside a collider does not hit it.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, -1, 0}), hit));
}

}  // namespace
}  // namespace plexo::engine::test
