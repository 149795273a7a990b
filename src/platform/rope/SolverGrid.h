#pragma once
// A dense uniform grid over a set of particles, filled by a counting sort over
// the cells with cell-ordered copies of position, reach (radius + margin) and
// rope key, so scans run over contiguous memory. Internal to plexo_rope.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/rope/SolverLanes.h"
#include "platform/rope/Types.h"

namespace plexo::rope::detail {

class ParticleGrid {
public:
    // Fills the grid with `slots`, which lie within [lo, hi] (cell edge
    // `cell`, doubled until the cell count fits maxCells). Arrays are indexed
    // by slot. Bounds shared by several grids keep their cell counts steady.
    void Build(std::span<const std::int32_t> slots, const Vec3* pos, const float* radius, const float* margin,
               const std::int32_t* chainIndex, int slotsPerRope, float cell, long long maxCells, Vec3 lo, Vec3 hi);

    // Room for n particles, so later builds do not allocate.
    void Reserve(std::size_t n) {
        for (auto* v : {&items_, &key_, &cellOf_, &cellSorted_}) v->reserve(n + kLanes);
        for (auto* v : {&x_, &y_, &z_, &reach_}) v->reserve(n + kLanes);
    }
    bool Empty() const { return items_.empty(); }
    int Cells() const { return gx_ * gy_ * gz_; }
    float Cell() const { return cell_; }

    // Every pair of the grid closer than their two reaches, once each, leaving
    // out neighbours along the same rope (up to `skip` places apart):
    // f(slotA, slotB). Each cell against itself and the 13 cells ahead of it.
    template <class F>
    void ForEachNearPair(int skip, F&& f) const;

    // Grid entries (cell-ordered index k) whose cell the box [lo, hi] reaches.
    template <class F>
    void ForEachInBox(Vec3 lo, Vec3 hi, F&& f) const;

    std::int32_t Item(int k) const { return items_[static_cast<std::size_t>(k)]; }
    Vec3 Pos(int k) const {
        const std::size_t i = static_cast<std::size_t>(k);
        return {x_[i], y_[i], z_[i]};
    }
    float Reach(int k) const { return reach_[static_cast<std::size_t>(k)]; }

private:
    std::vector<std::int32_t> start_, items_, key_, cellOf_, cellSorted_, fill_;
    // Cell-ordered copies, one array per coordinate (and kLanes of padding at
    // the end), so that a scan tests four neighbours at a time.
    std::vector<float> x_, y_, z_, reach_;
    int gx_ = 1, gy_ = 1, gz_ = 1;
    float cell_ = 1.0f;
    Vec3 min_{};
};

inline void ParticleGrid::Build(std::span<const std::int32_t> slots, const Vec3* pos, const float* radius,
                                const float* margin, const std::int32_t* chainIndex, int slotsPerRope, float cell,
                                long long maxCells, Vec3 lo, Vec3 hi) {
    auto dims = [&](float c) {
        gx_ = static_cast<int>(std::min((hi.x - lo.x) / c, 1e6f)) + 1;
        gy_ = static_cast<int>(std::min((hi.y - lo.y) / c, 1e6f)) + 1;
        gz_ = static_cast<int>(std::min((hi.z - lo.z) / c, 1e6f)) + 1;
    };
    // An empty grid is one cell: its span and cell size would otherwise cost a
    // pass over a quarter of a million empty cells (a board with nothing asleep).
    if (slots.empty()) hi = lo;
    dims(cell);
    while (static_cast<long long>(gx_) * gy_ * gz_ > maxCells) {
        cell *= 2.0f;
        dims(cell);
    }
    cell_ = cell;
    min_ = lo;
    const std::size_t cells = static_cast<std::size_t>(gx_) * static_cast<std::size_t>(gy_) * static_cast<std::size_t>(gz_);
    const std::size_t n = slots.size();
    start_.assign(cells + 1, 0);
    cellOf_.resize(n);
    const float inv = 1.0f / cell;
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3 p = pos[slots[k]];
        const int cx = std::clamp(static_cast<int>((p.x - lo.x) * inv), 0, gx_ - 1);
        const int cy = std::clamp(static_cast<int>((p.y - lo.y) * inv), 0, gy_ - 1);
        const int cz = std::clamp(static_cast<int>((p.z - lo.z) * inv), 0, gz_ - 1);
        const int c = (cz * gy_ + cy) * gx_ + cx;
        cellOf_[k] = c;
        ++start_[static_cast<std::size_t>(c) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    items_.resize(n);
    for (auto* v : {&x_, &y_, &z_, &reach_}) v->assign(n + kLanes, 0.0f);
    key_.assign(n + kLanes, 0);
    cellSorted_.resize(n);
    fill_.assign(start_.begin(), start_.end() - 1);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t s = slots[k];
        const std::size_t at = static_cast<std::size_t>(fill_[static_cast<std::size_t>(cellOf_[k])]++);
        items_[at] = s;
        cellSorted_[at] = cellOf_[k];
        x_[at] = pos[s].x;
        y_[at] = pos[s].y;
        z_[at] = pos[s].z;
        reach_[at] = radius[s] + margin[s];
        key_[at] = ((s / slotsPerRope) << 16) | (chainIndex[s] & 0xFFFF);
    }
}

namespace grid_detail {
// The lanes of m that are set, as bits 0-3.
inline unsigned LaneBits(I4 m) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))));
#else
    unsigned bits = 0;
    for (int l = 0; l < kLanes; ++l) bits |= m[l] != 0 ? 1u << l : 0u;
    return bits;
#endif
}
inline I4 LoadI4(const std::int32_t* p) {
    I4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
}  // namespace grid_detail

template <class F>
void ParticleGrid::ForEachNearPair(int skip, F&& f) const {
    // Four neighbours at a time, each lane with the scalar test's arithmetic
    // (p - q squared as x² + y² + z², the two reaches summed and squared), the
    // pairs reported in the same order.
    auto scan = [&](int k, int b, int e) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const F4 px = Splat(x_[kk]), py = Splat(y_[kk]), pz = Splat(z_[kk]), rk = Splat(reach_[kk]);
        const std::int32_t key = key_[kk];
        const I4 rope{key >> 16, key >> 16, key >> 16, key >> 16};
        const I4 place{key & 0xFFFF, key & 0xFFFF, key & 0xFFFF, key & 0xFFFF};
        const I4 lo{-skip, -skip, -skip, -skip}, hi{skip, skip, skip, skip};
        const std::int32_t item = items_[kk];
        for (int l = b; l < e; l += kLanes) {
            const std::size_t o = static_cast<std::size_t>(l);
            const F4 dx = px - Load4(&x_[o]), dy = py - Load4(&y_[o]), dz = pz - Load4(&z_[o]);
            const F4 reach = rk + Load4(&reach_[o]);
            const I4 close = (dx * dx + dy * dy) + dz * dz < reach * reach;
            // Neighbours along the same rope are most of what a cell holds:
            // same rope (high bits) and close along it (low bits).
            const I4 other = grid_detail::LoadI4(&key_[o]);
            const I4 along = (other & 0xFFFF) - place;
            const I4 neighbour = ((other >> 16) == rope) & (along >= lo) & (along <= hi);
            unsigned bits = grid_detail::LaneBits(close & ~neighbour);
            if (e - l < kLanes) bits &= (1u << (e - l)) - 1u;
            while (bits != 0) {
                const int lane = __builtin_ctz(bits);
                bits &= bits - 1u;
                f(item, items_[o + static_cast<std::size_t>(lane)]);
            }
        }
    };
    auto at = [&](int c) { return start_[static_cast<std::size_t>(c)]; };
    // Occupied cells only, in cell order.
    const int n = static_cast<int>(items_.size());
    for (int s0 = 0; s0 < n;) {
        const int c = cellSorted_[static_cast<std::size_t>(s0)];
        const int s1 = at(c + 1);
        const int x = c % gx_, y = (c / gx_) % gy_, z = c / (gx_ * gy_);
        const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, gx_ - 1);
        // Rows ahead: (y + 1, z) and (y - 1 … y + 1, z + 1), each three cells wide.
        int rows[4][2];
        int nrows = 0;
        if (y + 1 < gy_) {
            const int r = (z * gy_ + y + 1) * gx_;
            rows[nrows][0] = at(r + x0);
            rows[nrows++][1] = at(r + x1 + 1);
        }
        if (z + 1 < gz_)
            for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, gy_ - 1); ++yy) {
                const int r = ((z + 1) * gy_ + yy) * gx_;
                rows[nrows][0] = at(r + x0);
                rows[nrows++][1] = at(r + x1 + 1);
            }
        const int nextEnd = x + 1 < gx_ ? at(c + 2) : s1;
        for (int k = s0; k < s1; ++k) {
            scan(k, k + 1, nextEnd);  // the rest of this cell and the next one in x
            for (int r = 0; r < nrows; ++r) scan(k, rows[r][0], rows[r][1]);
        }
        s0 = s1;
    }
}

template <class F>
void ParticleGrid::ForEachInBox(Vec3 lo, Vec3 hi, F&& f) const {
    if (items_.empty()) return;
    if (!(std::isfinite(lo.x + lo.y + lo.z) && std::isfinite(hi.x + hi.y + hi.z))) return;
    const float inv = 1.0f / cell_;
    // Clamped as floats first: a box far off must not overflow the cast.
    auto index = [inv](float v, float origin, int dim) {
        const float c = std::floor((v - origin) * inv);
        return static_cast<int>(std::clamp(c, 0.0f, static_cast<float>(dim - 1)));
    };
    const int x0 = index(lo.x, min_.x, gx_), x1 = index(hi.x, min_.x, gx_);
    const int y0 = index(lo.y, min_.y, gy_), y1 = index(hi.y, min_.y, gy_);
    const int z0 = index(lo.z, min_.z, gz_), z1 = index(hi.z, min_.z, gz_);
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y) {
            const int row = (z * gy_ + y) * gx_;
            const int e = start_[static_cast<std::size_t>(row + x1) + 1];
            for (int k = start_[static_cast<std::size_t>(row + x0)]; k < e; ++k) f(k);
        }
}

}  // namespace plexo::rope::detail
