// A rope hanging between two fixed supports must settle into the catenary of
// its length: the closed form is the check, not "it did not explode".
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rope/Solver.h"

namespace plexo::rope {
namespace {

struct Catenary {
    double a = 1, b = 0, c = 0;
    double Y(double x) const { return a * std::cosh((x - b) / a) + c; }
};

// Supports (x0, y0), (x1, y1), length L: sqrt(L² − v²) = 2a·sinh(h / 2a).
Catenary SolveCatenary(double x0, double y0, double x1, double y1, double L) {
    const double h = x1 - x0, v = y1 - y0;
    const double rhs = std::sqrt(L * L - v * v) / h;
    // sinh(ξ)/ξ = rhs: Newton inside a bisection bracket.
    double lo = 1e-9, hi = 50.0, xi = std::sqrt(6.0 * (rhs - 1.0));
    for (int it = 0; it < 200; ++it) {
        const double f = std::sinh(xi) / xi - rhs;
        if (f > 0) hi = xi;
        else lo = xi;
        const double df = (xi * std::cosh(xi) - std::sinh(xi)) / (xi * xi);
        double next = xi - f / df;
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - xi) < 1e-15) break;
        xi = next;
    }
    Catenary k;
    k.a = h / (2.0 * xi);
    k.b = 0.5 * (x0 + x1) - k.a * std::asinh(v / (2.0 * k.a * std::sinh(xi)));
    k.c = y0 - k.a * std::cosh((x0 - k.b) / k.a);
    return k;
}

struct HangCase {
    const char* name;
    float span, rise, length;
    int substeps;
    double maxSagError, maxDeviation, maxStretch;  // fractions (deviation: of the span)
};

class CatenaryTest : public ::testing::TestWithParam<HangCase> {};

TEST_P(CatenaryTest, HangingRopeSettlesIntoItsCatenary) {
    const HangCase c = GetParam();
    SolverDef def = DefaultSolverDef();
    def.sleepThreshold = 0.0f;  // keep simulating: the settled shape is the check
    def.damping = 2.0f;
    def.substeps = c.substeps;
    Solver solver(def);

    RopeBlueprint bp = DefaultRopeBlueprint();
    bp.bending = false;  // a catenary is the shape of a perfectly flexible rope
    bp.attachments = {AttachmentGroupDef{{0}, true, 0.0f}, AttachmentGroupDef{{26}, true, 0.0f}};

    // Start as a V of the right length below the chord.
    const Vec3 p0{0, 0, 0}, p1{c.span, c.rise, 0};
    const float half = 0.5f * c.length;
    const Vec3 mid = Lerp(p0, p1, 0.5f);
    const float chordHalf = 0.5f * Distance(p0, p1);
    const float drop = std::sqrt(half * half - chordHalf * chordHalf);
    const Vec3 dir = (p1 - p0).Normalized();
    const Vec3 down = Vec3{dir.y, -dir.x, 0.0f};
    const std::vector<Vec3> pts{p0, mid + down * drop, p1};
    Rope& rope = solver.CreateRope(bp, pts);
    ASSERT_NEAR(rope.RestLength(), c.length, 1e-4f);
    rope.Attach(0, solver.AddTarget(Pose{p0, Quat{}}));
    rope.Attach(1, solver.AddTarget(Pose{p1, Quat{}}));

    for (int i = 0; i < 1500; ++i) solver.Step(0.02f);

    const Catenary k = SolveCatenary(p0.x, p0.y, p1.x, p1.y, c.length);
    auto chord = [&](double x) { return p0.y + (x - p0.x) / c.span * c.rise; };
    double sagCat = 0;
    for (int i = 0; i <= 20000; ++i) {
        const double x = p0.x + c.span * i / 20000.0;
        sagCat = std::max(sagCat, chord(x) - k.Y(x));
    }
    double sagRope = 0, deviation = 0, stretch = 0;
    for (int i = 0; i < 27; ++i) {
        const Vec3 p = rope.Position(i);
        sagRope = std::max(sagRope, chord(p.x) - p.y);
        deviation = std::max(deviation, std::fabs(p.y - k.Y(p.x)));
    }
    for (const Element& e : rope.Elements())
        stretch = std::max(stretch, double(Distance(solver.Position(e.a), solver.Position(e.b)) / e.restLength) - 1.0);
    const double sagError = std::fabs(sagRope - sagCat) / sagCat;
    RecordProperty("sag_error", std::to_string(sagError));
    EXPECT_LE(sagError, c.maxSagError) << "rope sag " << sagRope << " catenary sag " << sagCat;
    EXPECT_LE(deviation, c.maxDeviation * c.span);
    EXPECT_LE(stretch, c.maxStretch);
    std::printf("[%s] sag error %.3f%%, deviation %.3f%% of span, longest element +%.3f%%\n", c.name,
                100 * sagError, 100 * deviation / c.span, 100 * stretch);
}

INSTANTIATE_TEST_SUITE_P(Supports, CatenaryTest,
                         ::testing::Values(
                             // The physics check: 32 passes per step.
                             HangCase{"level", 1.0f, 0.0f, 1.2f, 32, 0.01, 0.005, 0.005},
                             HangCase{"uneven", 2.0f, 0.5f, 2.6f, 32, 0.01, 0.005, 0.005},
                             HangCase{"slack", 3.0f, 0.0f, 4.5f, 32, 0.01, 0.005, 0.005},
                             // The game's default 16 passes: a taut short rope is the worst
                             // case (about 1.4% sag error); longer ones meet the check.
                             HangCase{"level16", 1.0f, 0.0f, 1.2f, 16, 0.015, 0.005, 0.006},
                             HangCase{"uneven16", 2.0f, 0.5f, 2.6f, 16, 0.01, 0.005, 0.005},
                             HangCase{"slack16", 3.0f, 0.0f, 4.5f, 16, 0.01, 0.005, 0.005}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plexo::rope
