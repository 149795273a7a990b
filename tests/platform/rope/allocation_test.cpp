// Once warmed up, a step allocates nothing: every list keeps its storage.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/rope/TangledBoard.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Counts every allocation of this test binary. (The replacements pair malloc
// with free themselves; g++ cannot see that across the two.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace plexo::rope {
namespace {

TEST(Allocation, WarmedUpStepsAllocateNothing) {
    Solver solver;
    const TangledBoard board = BuildTangledBoard(solver);
    int contacts = 0;
    solver.OnParticleContacts([&](const Solver&, std::span<const ParticleContact> c) { contacts += static_cast<int>(c.size()); });
    auto drag = [&](int step) {
        const float t = static_cast<float>(step) * 0.02f;
        const Vec3 p = board.pinPositions[0] + Vec3{0.6f * std::sin(3.0f * t), 0.6f, 0.6f * std::cos(3.0f * t) - 0.6f};
        solver.SetTargetPose(board.pinTargets[0], {p, {}});
        solver.SetColliderPose(board.pins[0], {p + Vec3{0, 0.3f, 0}, {}});
    };
    for (int i = 0; i < 200; ++i) {
        drag(i);
        solver.Step(0.02f);
    }
    const long before = gAllocations.load();
    for (int i = 200; i < 300; ++i) {
        drag(i);
        solver.Step(0.02f);
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_GT(contacts, 0);
}

}  // namespace
}  // namespace plexo::rope
