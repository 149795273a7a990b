// The collection pass: the fast crossing test agrees exactly with the
// element-by-element reference, and the pass's rules on small boards.
#include <gtest/gtest.h>

#include "LevelSketch.h"
#include "RandomBoard.h"
#include "SceneFixture.h"
#include "game/GlobalValues.h"
#include "game/LevelManager.h"
#include "game/Vora.h"
#include "progression/DataManager.h"
#include "progression/ItemManager.h"
#include "progression/PopupManager.h"
#include "scene/GameScene.h"

using namespace plexo;

namespace {

using Collection = plexo::test::SceneFixture;

// The second argument of RandomBoard runs from 4 to 24: seed 20 gives 24 and seed 21 starts again
// at 4. Seeds are fixed, so a board named in a failure can be built again.
TEST_F(Collection, FastCrossingTestAgreesWithTheReferenceOnRandomBoards) {
    // Fixed seed, so the same ropes are marked as collected in each run.
    std::mt19937 rng(7);
    int crossings = 0, checks = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        Load(test::RandomBoard(seed, 4 + static_cast<int>(seed % 21)));
        auto& vm = *scene->voraManager;
        // Some boards are checked again with part of the ropes collected.
        for (int round = 0; round < 2; ++round) {
            for (Vora* r : vm.ropes) {
                // The second round asks the same questions after some ropes were marked, so it
                // also shows that both tests treat collected ropes alike.
                bool fast = vm.CheckVoraStuck(*r), ref = vm.CheckVoraStuckAllPairs(*r);
                ASSERT_EQ(fast, ref) << "board " << seed << " rope " << r->Id() << " round " << round;
                crossings += ref;
                ++checks;
            }
            // Marks about a third of the ropes by setting the flag directly, without running a
            // collection.
            for (Vora* r : vm.ropes)
                if (rng() % 3 == 0) r->isCompleted = true;
        }
    }
    // The boards are tangled enough to exercise both answers.
    EXPECT_GT(crossings, checks / 4);
    // At least one check must have found a rope without crossings, or agreement on that answer
    // would be untested.
    EXPECT_LT(crossings, checks);
}

TEST_F(Collection, CrossingCacheHoldsOnlyRopesThatCanMeet) {
    // Six upright ropes side by side, one rope lying across all of them.
    test::LevelSketch s(5);  // 8 x 10
    // Each rope spans rows 4 to 9 in its own column, so the one along row 6 passes over all six.
    for (int c = 1; c <= 6; ++c) {
        s.Pin(c, 4);
        s.Pin(c, 9);
        s.Rope(c, 4, c, 9);
    }
    s.Pin(0, 6);
    s.Pin(7, 6);
    const int across = s.Rope(0, 6, 7, 6, 0.35f);
    Load(s.r);
    auto& vm = *scene->voraManager;
    for (Vora* r : vm.ropes) EXPECT_TRUE(vm.CheckVoraStuck(*r)) << "rope " << r->Id();
    // The rope across meets six; each upright one meets only it.
    EXPECT_EQ(vm.CrossingCacheSize(), 12u);
    vm.ropes[static_cast<std::size_t>(across)]->isCompleted = true;
    for (Vora* r : vm.ropes) {
        if (r->Id() == across) continue;
        EXPECT_FALSE(vm.CheckVoraStuck(*r)) << "rope " << r->Id();
    }
    // Collecting a rope changes the answers but not the cache; completed ropes are passed over
    // when a check is made.
    EXPECT_EQ(vm.CrossingCacheSize(), 12u);
}

TEST_F(Collection, ContactsFreeAndStickRopesByTheirRules) {
    test::LevelSketch s(1);
    s.Pin(0, 0); s.Pin(0, 5); s.Rope(0, 0, 0, 5);
    s.Pin(1, 0); s.Pin(1, 5); s.Rope(1, 0, 1, 5);
    s.Pin(3, 0); s.Rope(1, 0, 3, 0);  // shares pin 2 with rope 1
    Load(s.r);
    auto& vm = *scene->voraManager;
    // Contacts name solver slots, not ropes, so a rope's particle index has to be translated
    // first.
    auto slot = [&](int rope, int particle) { return vm.ropes[static_cast<std::size_t>(rope)]->Actor()->Slot(particle); };
    // Each row holds one contact and the isFree values expected after it. A negative distance is
    // an overlap, a positive one a gap.
    struct Case { const char* why; int ra, pa, rb, pb; float dist; bool free0, free1, free2; } cases[] = {
        {"middle particles touching", 0, 13, 1, 13, -0.01f, false, false, true},
        {"end particles do not count", 0, 0, 1, 13, -0.01f, true, true, true},
        {"next-to-end particles do not count", 0, 13, 1, 25, -0.01f, true, true, true},
        {"ropes sharing a pin never unfree each other", 1, 13, 2, 13, -0.01f, true, true, true},
        {"a gap is no contact", 0, 13, 1, 13, 0.001f, true, true, true},
    };
    // Nothing is reset between rows, because each call works out isFree afresh: the first row
    // unfrees ropes 0 and 1, and the second expects them free again.
    for (const auto& c : cases) {
        rope::ParticleContact pc{slot(c.ra, c.pa), slot(c.rb, c.pb), c.dist, {}};
        vm.OnParticleContacts(std::span<const rope::ParticleContact>(&pc, 1));
        EXPECT_EQ(vm.ropes[0]->isFree, c.free0) << c.why;
        EXPECT_EQ(vm.ropes[1]->isFree, c.free1) << c.why;
        EXPECT_EQ(vm.ropes[2]->isFree, c.free2) << c.why;
    }
    // A cut rope never loses isFree through contacts.
    vm.ropes[1]->isCut = true;
    // The same contact as in the first row, but now only rope 0 loses isFree.
    rope::ParticleContact pc{slot(0, 13), slot(1, 13), -0.01f, {}};
    vm.OnParticleContacts(std::span<const rope::ParticleContact>(&pc, 1));
    EXPECT_FALSE(vm.ropes[0]->isFree);
    EXPECT_TRUE(vm.ropes[1]->isFree);

    // Padlock contacts: an empty list changes nothing; a close one sticks the rope.
    rope::ColliderContact lock{slot(0, 10), 0, GlobalValues::padLockFilter, 0.005f, {}};
    // A gap of 0.005 is enough to stick a rope to the padlock, while between ropes even 0.001 was
    // no contact.
    vm.OnColliderContacts(std::span<const rope::ColliderContact>(&lock, 1));
    EXPECT_TRUE(vm.ropes[0]->isStuck);
    vm.OnColliderContacts({});
    EXPECT_TRUE(vm.ropes[0]->isStuck);
    // Touches at distance 0 but carries another filter, so the result comes from the filter and
    // not from the distance.
    rope::ColliderContact pin{slot(0, 10), 1, GlobalValues::midVoraFilter, 0.0f, {}};
    vm.OnColliderContacts(std::span<const rope::ColliderContact>(&pin, 1));
    EXPECT_FALSE(vm.ropes[0]->isStuck) << "a non-empty list recomputes; other colliders do not stick";
}

TEST_F(Collection, SecondToLastCollectionLocksTheBoosters) {
    test::LevelSketch s(1);
    s.Pin(0, 0); s.Pin(0, 5); s.Rope(0, 0, 0, 5);
    s.Pin(3, 0); s.Pin(3, 5); s.Rope(3, 0, 3, 5);
    Load(s.r);
    int raised = 0;
    // The handler refers to the local raised, so it must be removed before the test ends; the
    // event is static and would otherwise keep it.
    auto id = ItemManager::onLockBooster.Add([&] { ++raised; });
    scene->voraManager->ropes[1]->isFree = false;  // held back by a contact this pass
    // Called directly instead of driving frames, so no contact pass can set isFree again in
    // between. Rope 0 goes, rope 1 is left as the last one, and the boosters lock.
    scene->voraManager->CollectVora();
    EXPECT_TRUE(scene->voraManager->ropes[0]->isCompleted);
    EXPECT_TRUE(ItemManager::lockBoosters);
    EXPECT_EQ(raised, 1);
    ItemManager::onLockBooster.Remove(id);
}

TEST_F(Collection, NoPassWhileNotPlayingOrWhileAPinMoves) {
    test::LevelSketch s(1);
    s.Pin(0, 0); s.Pin(0, 5); s.Rope(0, 0, 0, 5);
    Load(s.r);
    // Each condition is tried alone: first the state with no pin moving, then a moving pin in the
    // Play state. The collection at the end shows that the rope itself was ready all along.
    GameManager::gameState(GameState::Idle);
    scene->voraManager->CollectVora();
    EXPECT_FALSE(scene->voraManager->ropes[0]->isCompleted);
    GameManager::gameState(GameState::Play);
    scene->voraManager->movingVora(true);
    scene->voraManager->CollectVora();
    EXPECT_FALSE(scene->voraManager->ropes[0]->isCompleted);
    scene->voraManager->movingVora(false);
    scene->voraManager->CollectVora();
    EXPECT_TRUE(scene->voraManager->ropes[0]->isCompleted);
}

}  // namespace
