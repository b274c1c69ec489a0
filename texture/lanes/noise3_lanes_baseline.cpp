// noise3_lanes_baseline.cpp - noise element 0 and the whole shading, two
// points at a time with the SSE2 every x86-64 CPU has. SSE2 has no rounding
// instruction, so the floor is built from exact additions.
#include <emmintrin.h>

#include "fog_shade_lanes_kernel.h"
#include "noise3_lanes.h"
#include "noise3_lanes_kernel.h"

namespace {

struct BaselineOps {
  static constexpr int kWidth = 2;
  typedef double D __attribute__((vector_size(16)));
  typedef long long M __attribute__((vector_size(16)));
  typedef int I __attribute__((vector_size(8)));
  typedef unsigned U __attribute__((vector_size(8)));
  typedef float F __attribute__((vector_size(8)));
  typedef unsigned W __attribute__((vector_size(16)));

  // Below 2^52 in magnitude, (|x| + 2^52) - 2^52 is |x| rounded to an
  // integer, exactly; with x's sign back on, one step down wherever that
  // rounded up gives the floor (and keeps -0 as -0). From 2^52 on every
  // double is an integer, and NaN and infinities stay as they are.
  static D floor(D x) {
    const M signBit = (M)Noise3Lanes<BaselineOps>::splat(-0.0);
    const D magnitude = (D)((M)x & ~signBit);
    const D twoTo52 = Noise3Lanes<BaselineOps>::splat(4503599627370496.0);
    D r = (magnitude + twoTo52) - twoTo52;
    r = (D)((M)r | ((M)x & signBit));
    r = Noise3Lanes<BaselineOps>::select((M)(r > x), r - 1.0, r);
    return Noise3Lanes<BaselineOps>::select((M)(magnitude < twoTo52), r, x);
  }
  static D widen(F f) { return __builtin_convertvector(f, D); }
  static D toDouble(I i) { return __builtin_convertvector(i, D); }
  static bool allSet(M mask) { return _mm_movemask_pd((__m128d)mask) == 0x3; }
};

} // namespace

void noise3Element0Baseline(const float (*points)[3], double *values, int count) noexcept {
  Noise3Lanes<BaselineOps>::run(points, values, count);
}

void noise3OctavesElement0Baseline(const float point[3], double *values, int count) noexcept {
  Noise3Lanes<BaselineOps>::runOctaves(point, values, count);
}

void fogShadeLanesBaseline(const FogLaneShading &shading, const FogLanePoints &points, int count,
                           FogLaneColors &colors) noexcept {
  FogShadeLanes<BaselineOps, 4>::run(shading, points, count, colors);
}
