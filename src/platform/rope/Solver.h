#pragma once
// Extended position-based dynamics for the board's ropes: a fixed step split
// into substeps of one constraint pass each, particles in flat per-attribute
// arrays, a uniform grid for particle pairs, kinematic and soft attachments,
// capsule / box / plane colliders, per-step contact lists.
//
// Single thread, fixed processing order: the same calls give the same bits.
// Everything is in the solver's local space unless a name says World.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/rope/Rope.h"
#include "platform/rope/RopeBlueprint.h"
#include "platform/rope/SolverDef.h"
#include "platform/rope/SolverGrid.h"
#include "platform/rope/SolverLanes.h"
#include "platform/rope/Types.h"

namespace plexo::rope {

class Solver {
public:
    using ParticleContactHandler = std::function<void(const Solver&, std::span<const ParticleContact>)>;
    using ColliderContactHandler = std::function<void(const Solver&, std::span<const ColliderContact>)>;

    explicit Solver(const SolverDef& def = DefaultSolverDef());
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // Advances dt seconds (the game's fixed 0.02 s) in def.substeps substeps,
    // then raises the particle-contact handlers, then the collider-contact ones.
    void Step(float dt);

    // --- settings --------------------------------------------------------
    const SolverDef& Def() const { return def_; }
    void SetSubsteps(int n) { def_.substeps = n < 1 ? 1 : n; }
    void SetGravity(Vec3 g);  // units/s², solver space
    Vec3 Gravity() const { return def_.gravity; }
    void SetSleepThreshold(float t);  // units²/s²; lowering it wakes every rope
    float SleepThreshold() const { return def_.sleepThreshold; }
    void WakeAll();

    // The solver's world placement. Particles stay put in solver space when it
    // changes (they turn with it); colliders and targets are given in world
    // space and seen through it.
    void SetPose(const Pose& world);
    // As SetPose, with no motion to spread over the next step: the solver is
    // taken to have always stood there (a level build).
    void PlaceAt(const Pose& world);
    const Pose& GetPose() const { return pose_; }
    Vec3 LocalToWorld(Vec3 p) const { return pose_.Apply(p); }
    Vec3 WorldToLocal(Vec3 p) const { return pose_.ApplyInverse(p); }

    // --- ropes -----------------------------------------------------------
    // Makes a rope at the end of the rope list. points (solver space, at least
    // 2) are resampled evenly along their length onto the active particles;
    // the rest length is their length along the points. Positions written
    // before the first Step then become the rest shape (restFromPlacement).
    Rope& CreateRope(const RopeBlueprint& bp, std::span<const Vec3> points);
    // Later ropes move down one place, with their slots.
    void DestroyRope(Rope& rope);
    // Every rope goes, and with them every trace of the steps they took: the
    // solver then steps new ropes bit for bit as a new solver with the same
    // settings, colliders and targets would.
    void ClearRopes();
    int RopeCount() const { return static_cast<int>(ropes_.size()); }
    Rope& GetRope(int index) { return *ropes_[static_cast<std::size_t>(index)]; }
    const Rope& GetRope(int index) const { return *ropes_[static_cast<std::size_t>(index)]; }
    Rope* RopeOfSlot(int slot);
    const Rope* RopeOfSlot(int slot) const;

    // --- particles by solver slot ----------------------------------------
    // A slot outside [0, SlotCount()) reads as an inactive particle at the
    // origin and ignores writes.
    int SlotCount() const { return RopeCount() * Rope::kSlots; }
    bool Valid(int slot) const { return slot >= 0 && slot < SlotCount(); }
    bool IsActive(int slot) const { return Valid(slot) && active_[Idx(slot)] != 0; }
    Vec3 Position(int slot) const { return Valid(slot) ? pos_[Idx(slot)] : Vec3{}; }
    Vec3 WorldPosition(int slot) const { return pose_.Apply(Position(slot)); }
    // Places the particle at rest at p and wakes its rope (a position that is
    // not finite is ignored).
    void SetPosition(int slot, Vec3 p);
    Vec3 Velocity(int slot) const { return Valid(slot) ? vel_[Idx(slot)] : Vec3{}; }
    float InverseMass(int slot) const { return Valid(slot) ? invMass_[Idx(slot)] : 0.0f; }
    float Radius(int slot) const { return Valid(slot) ? radius_[Idx(slot)] : 0.0f; }
    std::int32_t Filter(int slot) const { return Valid(slot) ? filter_[Idx(slot)] : 0; }
    void SetFilter(int slot, std::int32_t filter) {
        if (!Valid(slot)) return;
        filter_[Idx(slot)] = filter;
        contactsStale_ = true;
        staticStale_ = true;
    }
    // Contacts name simplices; each simplex holds one particle.
    int SimplexStart(int simplex) const { return simplex; }
    int SimplexSize(int /*simplex*/) const { return 1; }

    // --- colliders (world space) -----------------------------------------
    ColliderId AddCollider(const ColliderDef& def);
    void RemoveCollider(ColliderId id);
    // Kinematic: the motion since the last step is spread over the substeps and
    // drags what it touches; teleport = jump there without sweeping.
    void SetColliderPose(ColliderId id, const Pose& world, bool teleport = false);
    void SetColliderEnabled(ColliderId id, bool enabled);     // shown / hidden
    void SetColliderFilter(ColliderId id, std::int32_t filter);
    const ColliderDef& Collider(ColliderId id) const { return colliders_[static_cast<std::size_t>(id)].def; }  // id must exist
    std::int32_t ColliderFilter(ColliderId id) const { return Collider(id).filter; }

    // --- attachment targets (world space) --------------------------------
    TargetId AddTarget(const Pose& world);
    void SetTargetPose(TargetId id, const Pose& world, bool teleport = false);  // as SetColliderPose
    const Pose& TargetPose(TargetId id) const { return targets_[static_cast<std::size_t>(id)].pose; }
    void RemoveTarget(TargetId id);

    // --- contacts ----------------------------------------------------------
    int OnParticleContacts(ParticleContactHandler h);
    int OnColliderContacts(ColliderContactHandler h);
    void RemoveHandler(int handle);
    // The lists of the last step, sorted by (bodyA, bodyB).
    std::span<const ParticleContact> ParticleContacts() const { return particleContacts_; }
    std::span<const ColliderContact> ColliderContacts() const { return colliderContacts_; }

    // --- inspection --------------------------------------------------------
    // FNV-1a over every rope's particle state and topology.
    std::uint64_t StateHash() const;
    // Candidate particle pairs of the current state, as the step's broadphase
    // finds them (grid) or by testing all pairs; sorted (a < b). For checks and
    // the benchmark; call after at least one Step (it wakes ropes asked to wake).
    void CandidatePairs(bool allPairs, std::vector<std::pair<int, int>>& out);
    struct Stats {
        int candidatePairs = 0;
        int colliderCandidates = 0;
        int awakeRopes = 0;
        int gridCells = 0;
    };
    const Stats& LastStats() const { return stats_; }

private:
    friend class Rope;

    struct ColliderSlot {
        ColliderDef def;
        Pose prevWorld;
        Pose shapePose;          // world pose its shapes were made for
        bool used = false;
        bool moved = false;
        bool shapeKept = false;  // its shapes still hold (it stood still)
    };
    struct TargetSlot {
        Pose pose;
        Pose prevPose;
        Pose shapePose;
        bool used = false;
        bool moved = false;
        bool shapeKept = false;
    };
    struct LocalShape {  // a collider or target seen from the solver at one substep
        Vec3 p;
        Quat q;
        Vec3 ax, ay, az;  // its local axes in solver space
    };
    struct PairCandidate {
        std::int32_t a, b;
        float rsum;
        float friction;
        float lastDistance;
        Vec3 lastNormal;
    };
    struct ColliderCandidate {
        std::int32_t particle;
        std::int32_t collider;
        float lastDistance;
        Vec3 lastNormal;
        float friction;     // copied from the collider, so the solve reads one array
        ShapeType type;
        bool moved;
    };
    struct DistanceConstraint {
        std::int32_t a, b;
        float rest;
        float compliance;
    };
    struct BendConstraint {
        std::int32_t a, m, b;
        float compliance;
    };
    struct StepDistance {  // a distance constraint as this step solves it
        std::int32_t a, b;
        float rest, invRest2, k, halfK, wa, wb;
        std::int32_t index;  // into distances_ (and its carried correction)
    };
    struct StepBend {
        std::int32_t a, m, b;
        float km, ka, kb;
    };
    // The step's constraints four ropes at a time, one rope per lane. When the
    // lanes' particles sit at the same place along their ropes (nearly always)
    // they are side by side in the lane arrays and are loaded as one vector.
    // Built whole, then split: what every substep reads (the side-by-side
    // bases and the near-rest constants) apart from what only lanes that are
    // not side by side or far from rest need, so the substeps' records stay
    // small enough for the first-level cache next to the lane arrays.
    struct LaneDistanceBuild {
        std::int32_t ia[detail::kLanes], ib[detail::kLanes];  // lane-array indices
        std::int32_t baseA, baseB;  // lane 0's indices when the lanes are side by side, else -1
        detail::I4 on;              // lanes holding a constraint
        detail::F4 rest, invRest2, k, halfK, wa, wb;
    };
    struct LaneDistance {
        std::int32_t baseA, baseB;
        std::int32_t weights;  // into laneWeightSets_
        detail::I4 on;
        detail::F4 invRest2, halfK;
    };
    struct LaneWeightSet {  // the two ends' inverse masses: a few sets serve every element
        detail::F4 wa, wb;
    };
    struct LaneDistanceFar {  // same index as its LaneDistance
        std::int32_t ia[detail::kLanes], ib[detail::kLanes];
        detail::F4 rest, k;
    };
    struct LaneBendBuild {
        std::int32_t ia[detail::kLanes], im[detail::kLanes], ib[detail::kLanes];
        std::int32_t baseA, baseM, baseB;
        detail::I4 on;
        detail::F4 km, ka, kb;
    };
    struct LaneBend {
        std::int32_t baseA, baseM, baseB;
        std::int32_t set;  // into laneBendSets_
        detail::I4 on;
    };
    struct LaneBendSet {  // they depend on the masses and the compliance only: a few serve every triple
        detail::F4 km, ka, kb;
    };
    struct LaneBendFar {  // same index as its LaneBend
        std::int32_t ia[detail::kLanes], im[detail::kLanes], ib[detail::kLanes];
    };
    struct LaneBlock {  // one place along four ropes: which lanes move freely, which are held
        std::int32_t base;
        std::uint8_t free, held;  // lane bits, expanded by LaneMask
    };
    // Four particles resting on a plane that stands still, each with no other
    // collider candidate: solved side by side (no other candidate moves them).
    struct LanePlaneBuild {
        std::int32_t base;  // lane 0's index: the four are the same place along four ropes
        detail::I4 on;
        detail::F4 ox, oy, oz, nx, ny, nz;  // the plane's point and normal
        detail::F4 radius, friction;
    };
    // What the substeps read: the four particles and a shared set of plane,
    // radius and friction (the board's plane and ropes: one set for nearly
    // all of them), so the records stay small.
    struct LanePlane {
        std::int32_t base;
        std::int32_t set;  // into lanePlaneSets_
        detail::I4 on;
    };
    struct LanePlaneSet {
        detail::F4 ox, oy, oz, nx, ny, nz, radius, friction;
    };
    // Four candidate pairs with no particle in common, solved side by side.
    // Pairs go in waves: a pair's wave comes after the waves of every earlier
    // pair that shares a particle with it, so each particle still meets its
    // pairs in their order. Unused lanes point at a spare lane-array entry.
    struct LanePairBuild {
        std::int32_t la[detail::kLanes], lb[detail::kLanes];
        detail::F4 rs, friction, wa, wb, wsum;
    };
    struct LanePair {
        std::int32_t la[detail::kLanes], lb[detail::kLanes];
        std::int32_t set;  // into lanePairSets_: radii, friction and masses repeat over the board
    };
    struct LanePairSet {
        detail::F4 rs, friction, wa, wb, wsum;
    };
    struct KinematicParticle {
        std::int32_t slot;
        std::int32_t target;
        Vec3 offset;
    };

    static std::size_t Idx(int slot) { return static_cast<std::size_t>(slot); }
    void GrowArrays(int slots);
    void ResetSlot(int slot);
    // Brings spare s in on the line from a to b at fraction t.
    void PlaceSpare(int s, int a, int b, float t, std::int32_t filter, const RopeBlueprint& bp);
    void DuplicateParticle(int s, int source, const RopeBlueprint& bp);
    void RebuildConstraintsIfDirty();
    void UpdateSleepFlags();
    void BringBackLostParticles();
    // Awake ropes, per-particle awake flags and solver weights from the ropes'
    // sleep state; optionally the list of active particles too.
    void RefreshAwakeSets(bool rebuildActiveList);
    void PrepareMotion(int n);
    void ComputeMargins(float dt);
    void PrepareGrid(float dt);
    void BuildBroadphase(float dt);
    bool StaticCacheValid() const;
    void RefreshStaticCache();
    void FindPairs(std::vector<PairCandidate>& out, bool allPairs);
    void PushPair(std::vector<PairCandidate>& out, int i, int j);
    void SortPairs(std::vector<PairCandidate>& pairs);
    bool Near(int i, int j) const;  // within both radii and both margins
    bool PairAllowed(int i, int j) const;
    bool HoldsTarget(int rope, TargetId t) const;
    bool TiedInside(int rope, std::size_t collider);
    void FindColliderCandidates();
    // Candidates of particle s with collider c (appended as particle, collider).
    void ConsiderCollider(int s, std::size_t c, Vec3 lo, Vec3 hi, std::vector<std::int32_t>& out);
    void SortColliderCandidates(std::vector<std::int32_t>& flat, std::vector<ColliderCandidate>& out);
    void PropagateWake();
    void BuildSolveOrder(float h);
    void Substep(int s, float h, bool last);
    void SolveDistances();
    void SolveDistancesWarm();
    void SolveBending();
    void BuildLanes();
    void BuildLaneConstraints();
    void BuildLanePlanes();
    void SolveLanePlanes();
    void BuildLanePairs();
    void SolveLanePairs();
    // The inputs of BuildLanePlanes / BuildLanePairs, bit for bit: while they
    // repeat, the records built from them are kept.
    bool LonePlane(std::size_t colliderCandidate) const;
    void PlaneKey(std::vector<std::uint32_t>& key) const;
    void PairKey(std::vector<std::uint32_t>& key) const;
    void LoadLanes();
    void StoreLanes(float invH);
    std::int32_t LaneIndex(int slot) const {
        return laneBase_[Idx(slot / kLaneSlots)] + (slot % kLaneSlots) * kLanePlace;
    }
    void SolveSoftAttachments(int s, float h);
    void SolvePairs(bool last);
    void SolveColliders(int s, bool last);
    template <bool kLast>
    void SolvePairsPass();
    template <bool kLast>
    void SolveCollidersPass(int s);
    void FinishStep(float dt);
    void Report();
    void RaiseHandlers();

    SolverDef def_;
    Pose pose_{};
    Pose prevPose_{};
    bool poseSet_ = false;

    std::vector<std::unique_ptr<Rope>> ropes_;

    // Per-slot flat arrays.
    std::vector<Vec3> pos_, prev_, vel_;
    std::vector<float> invMass_, baseInvMass_, radius_;
    std::vector<std::int32_t> filter_;
    std::vector<std::uint8_t> active_;
    std::vector<std::uint8_t> awake_;       // its rope is simulated this step
    std::vector<std::int32_t> chainIndex_;  // place along its rope, for the same-rope skip
    std::vector<float> chainArc_;           // rest length from the rope's start, units
    std::vector<float> margin_;             // broadphase reach of this step, units
    std::vector<float> w_;                  // inverse mass this step (0 = kinematic or asleep)
    std::vector<std::uint8_t> fast_;        // moves too far this step for the grid's reach
    std::vector<std::int32_t> activeList_, fastList_, awakeRopes_;
    std::vector<float> ropeFriction_, ropeReach_;
    std::vector<std::uint8_t> ropeTouched_;  // per rope, this step: touched by a moving particle of another
    std::vector<std::int32_t> scratch_, scratchCount_;
    float gridReach_ = 0.05f;
    float gridRadiusMax_ = 0.0f;  // largest particle radius this step

    std::vector<ColliderSlot> colliders_;
    std::vector<TargetSlot> targets_;
    std::vector<LocalShape> shapes_;  // (substeps + 1) per collider, this step

    // Built from the ropes when their topology changes.
    bool topologyDirty_ = true;  // some rope's constraints need rebuilding
    bool rebuildAll_ = true;     // every rope's (the rope list changed)
    bool activeListStale_ = true;
    bool awakeShownStale_ = true;
    std::vector<std::uint8_t> awakeShown_;  // per rope: what awake_ / w_ show (0 asleep, 1 awake, 2 not yet)
    std::vector<DistanceConstraint> distances_;
    std::vector<float> carried_;  // per distance constraint: last substep's correction
    std::vector<BendConstraint> bends_;
    std::vector<std::pair<int, int>> ropeDistanceRange_, ropeBendRange_, ropeKinematicRange_;
    std::vector<std::uint8_t> tiedInside_;  // per rope and collider, this step: 0 unknown, 1 no, 2 yes
    std::vector<KinematicParticle> kinematic_;
    std::vector<StepDistance> stepDistances_;
    std::vector<StepBend> stepBends_;
    std::vector<std::int32_t> stepActive_;  // active slots of awake ropes
    std::vector<std::int32_t> stepActiveLanes_;  // per stepActive_ entry: its lane index
    std::vector<std::int32_t> stepFree_, stepHeld_;  // the same, free to move / held or weightless
    std::vector<std::int32_t> stepKinematic_;        // kinematic_ entries of awake ropes
    // The particles of the substeps in lanes: four ropes side by side. One
    // place along four ropes is one block of kLanePlace floats (x, y, z, then
    // the previous x, y, z, four lanes each), so place k of the rope in lane l
    // is at base + kLanePlace·k + l and its coordinates follow four apart: a
    // particle met out of rope order (a pair, a collider) costs one address for
    // all six. Velocities, read once per step, sit apart (half the index).
    // Packed before the substeps and written back after them.
    static constexpr int kLaneSlots = Rope::kSlots;
    static constexpr int kLanePlace = detail::kLanePlace;
    std::vector<std::int32_t> laneBase_;  // per rope: index of its place 0
    std::vector<float> lanes_, laneVel_;
    std::vector<LaneDistanceBuild> laneDistancesBuild_;
    std::vector<LaneDistance> laneDistances_;
    std::vector<LaneDistanceFar> laneDistancesFar_;
    std::vector<LaneBendBuild> laneBendsBuild_;
    std::vector<LaneBend> laneBends_;
    std::vector<LaneBendFar> laneBendsFar_;
    std::vector<LaneWeightSet> laneWeightSets_;
    std::vector<LaneBendSet> laneBendSets_;
    std::vector<LaneBlock> laneBlocks_;
    std::vector<std::int32_t> laneCount_;       // per awake rope, while the lanes are built
    std::vector<std::int32_t> pairLanes_;       // per candidate pair: both lane indices
    std::vector<std::int32_t> colliderLanes_;   // per collider candidate: its lane index
    std::vector<std::int32_t> kinematicLanes_;  // per kinematic_ entry
    // Per stepKinematic_ entry: where a target that stands still this step
    // puts it (every substep's shape is the same), placed once per step.
    std::vector<Vec3> kinematicStill_;
    std::vector<LanePlaneBuild> lanePlanesBuild_;
    std::vector<LanePlane> lanePlanes_;
    std::vector<LanePlaneSet> lanePlaneSets_;
    std::vector<LanePairBuild> lanePairsBuild_;
    std::vector<LanePair> lanePairs_;
    std::vector<LanePairSet> lanePairSets_;
    std::vector<std::int32_t> waveOfLane_, pairWave_, waveStart_;  // scratch of the waves
    std::vector<std::int32_t> planeOfBlock_;  // per four lanes: its lanePlanes_ entry this step, or -1
    std::vector<std::int32_t> otherColliderPairs_;  // the live candidates not in lanePlanes_, in order
    std::vector<std::uint32_t> lanePlanesKey_, lanePairsKey_, laneKeyScratch_;  // see PlaneKey, PairKey
    bool solveOrderValid_ = false;  // the lists above still hold (see BuildSolveOrder)
    float solveOrderH_ = 0.0f;
    std::vector<std::int32_t> solveOrderRopes_;
    struct SoftAttachment {
        std::int32_t slot;
        std::int32_t target;
        Vec3 offset;
        float compliance;
    };
    std::vector<SoftAttachment> soft_;

    // Broadphase of this step: the awake particles that stay within the grid's
    // reach (slowList_) in grid_, the ones that move farther (fastList_)
    // tested apart, the sleeping ones (staticList_) in staticGrid_.
    detail::ParticleGrid grid_;
    std::vector<std::int32_t> slowList_, staticList_;
    std::vector<PairCandidate> pairs_, inspectPairs_, stepPairs_, sortedPairs_;
    // Sleeping particles do not move, so what they find among themselves (pairs,
    // contacts with colliders that stand still) holds until a rope wakes or falls
    // asleep, a collider starts or stops moving, or a filter, a collider or the
    // rope list changes.
    detail::ParticleGrid staticGrid_;
    // The awake grid's pairs among themselves, found with every reach widened
    // by kWideSkin on each side and kept while no particle has moved farther than
    // that and the same particles are in the grid: each step only measures
    // them again. Topology, filters and the rope list changing drop it.
    detail::ParticleGrid wideGrid_;
    std::vector<PairCandidate> widePairs_;
    std::vector<std::int32_t> wideList_;  // slowList_ it was made for
    std::vector<Vec3> widePos_;           // per wideList_ entry: where it was
    std::vector<float> wideReach_;        // per wideList_ entry: radius + margin then
    std::vector<float> wideMargin_;       // per slot, scratch: margin + 2 kWideSkin
    bool wideValid_ = false;
    bool WidePairsHold() const;
    void RebuildWidePairs();
    // The awake grid is built only when a step needs it: while the wide list
    // holds, its grid (wideGrid_) and the lists below answer instead.
    bool gridBuilt_ = false;
    bool wideInUse_ = false;     // this step's pairs came out of the wide list
    unsigned wideBuild_ = 0;     // wide lists made so far
    unsigned wideCollidersFor_ = 0;  // the wide list the collider lists below were made with
    // Per collider (pins, columns, the padlock), made with the wide list: the
    // awake particles whose widened reach touched its box, kept while the box
    // is the same to the bit; each step measures only these.
    std::vector<std::int32_t> wideColliderStart_, wideColliderSlots_;
    std::vector<Vec3> wideColliderLo_, wideColliderHi_;
    std::vector<std::uint8_t> wideColliderKept_;
    void BuildSlowGrid();
    std::vector<PairCandidate> staticPairs_;
    std::vector<ColliderCandidate> staticColliderPairs_, stepColliderPairs_;
    std::vector<std::uint8_t> staticRopes_, staticColliders_;  // the sets the cache was made for
    float staticReach_ = 0.0f;  // largest radius + margin in staticGrid_
    float staticRadius_ = 0.0f;  // largest radius among the sleeping particles
    Vec3 staticLo_{}, staticHi_{};  // their bounds
    Vec3 gridLo_{}, gridHi_{};  // bounds of the particles both grids hold, this step
    bool staticStale_ = true;
    std::vector<ColliderCandidate> colliderPairs_;
    // Candidates with a free particle this step (indices into the lists above).
    std::vector<std::int32_t> livePairs_, liveColliderPairs_;
    bool contactsStale_ = true;  // something changed that the last contact lists do not show
    std::vector<LocalShape> targetShapes_;  // (substeps + 1) per target, this step
    int shapeStride_ = 1;
    Pose shapesSolverPose_{};  // the solver pose the kept shapes were seen through

    std::vector<ParticleContact> particleContacts_;
    std::vector<ColliderContact> colliderContacts_;
    std::vector<std::pair<int, ParticleContactHandler>> particleHandlers_;
    std::vector<std::pair<int, ColliderContactHandler>> colliderHandlers_;
    int nextHandle_ = 1;
    Stats stats_{};
};

}  // namespace plexo::rope
