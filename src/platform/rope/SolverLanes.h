#pragma once
// Four-wide float lanes for the solver's per-rope passes. GCC and Clang vector
// extensions: SSE2 on x86-64, NEON on ARM, plain scalar code elsewhere. Every
// lane does exactly the scalar arithmetic, in the same order (no contraction:
// the library builds with -ffp-contract=off), so a rope's bits do not depend on
// which lane it runs in. Internal to plexo_rope.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace plexo::rope::detail {

// The substeps' hottest passes are also built for AVX and picked at load time
// where the CPU has it: the same 128-bit operations in the three-operand
// encoding, which drops the register copies SSE2's two-operand forms need. The
// arithmetic is the same IEEE operations in the same order (AVX brings no fused
// multiply-add, and -ffp-contract=off stands), so both builds give the same
// bits. ELF targets with GCC only (the choice is an ifunc; clang leaves the
// resolvers of member templates out of the archive); address-sanitizer builds
// keep the SSE2 build alone, so the sanitized suite checks that one.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define PLEXO_ROPE_LANE_PASS __attribute__((target_clones("avx", "default")))
#else
#define PLEXO_ROPE_LANE_PASS
#endif

constexpr int kLanes = 4;
// One place along four ropes in the substeps' lane arrays: x, y, z, then the
// previous x, y, z, four lanes each.
constexpr int kLanePlace = 6 * kLanes;
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

inline F4 Load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }
inline F4 Splat(float f) { return F4{f, f, f, f}; }
// m ? a : b, lane by lane (m: all bits set or none).
inline F4 Select(I4 m, F4 a, F4 b) {
    I4 ia, ib;
    std::memcpy(&ia, &a, sizeof ia);
    std::memcpy(&ib, &b, sizeof ib);
    const I4 r = (ia & m) | (ib & ~m);
    F4 out;
    std::memcpy(&out, &r, sizeof out);
    return out;
}
// One place of four ropes written back, x, y and z (the three arrays of a lane
// block): the lanes of `on` take the new values, the others keep the old.
inline void StorePlace(float* x, float* y, float* z, std::ptrdiff_t at, I4 on, F4 nx, F4 ny, F4 nz, F4 ox,
                       F4 oy, F4 oz) {
    Store4(x + at, Select(on, nx, ox));
    Store4(y + at, Select(on, ny, oy));
    Store4(z + at, Select(on, nz, oz));
}
// The same with every lane on.
inline void StorePlace(float* x, float* y, float* z, std::ptrdiff_t at, F4 nx, F4 ny, F4 nz) {
    Store4(x + at, nx);
    Store4(y + at, ny);
    Store4(z + at, nz);
}
// Every lane set (m: all bits set or none per lane): Select(m, a, b) is then a.
inline bool All(I4 m) {
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))) == 15;
#elif defined(__aarch64__)
    return vminvq_u32(vreinterpretq_u32_s32(m)) != 0;
#else
    std::int32_t v[kLanes];
    std::memcpy(v, &m, sizeof v);
    return (v[0] & v[1] & v[2] & v[3]) != 0;
#endif
}
// The mask of the lanes whose bits are set in `bits` (0-15): small records
// carry four bits instead of a whole mask.
inline I4 LaneMask(unsigned bits) {
    static constexpr I4 kMasks[16] = {
        {0, 0, 0, 0},    {-1, 0, 0, 0},    {0, -1, 0, 0},    {-1, -1, 0, 0},    {0, 0, -1, 0},    {-1, 0, -1, 0},
        {0, -1, -1, 0},  {-1, -1, -1, 0},  {0, 0, 0, -1},    {-1, 0, 0, -1},    {0, -1, 0, -1},   {-1, -1, 0, -1},
        {0, 0, -1, -1},  {-1, 0, -1, -1},  {0, -1, -1, -1},  {-1, -1, -1, -1}};
    return kMasks[bits & 15u];
}
// Correctly rounded, as std::sqrt is.
inline F4 Sqrt4(F4 v) {
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#elif defined(__aarch64__)
    return vsqrtq_f32(v);
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
// Any lane set (m: all bits set or none per lane). One sign-bit gather on SSE
// and one reduction on NEON instead of four lane moves and their ors.
inline bool Any(I4 m) {
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))) != 0;
#elif defined(__aarch64__)
    return vmaxvq_u32(vreinterpretq_u32_s32(m)) != 0;
#else
    std::int32_t v[kLanes];
    std::memcpy(v, &m, sizeof v);
    return (v[0] | v[1] | v[2] | v[3]) != 0;
#endif
}

}  // namespace plexo::rope::detail
