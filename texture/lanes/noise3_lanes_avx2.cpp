// noise3_lanes_avx2.cpp - noise element 0 and the whole shading, four
// points at a time with AVX2 (compiled for AVX2 without FMA; called only when
// the CPU has AVX2).
#include <immintrin.h>

#include "fog_shade_lanes_kernel.h"
#include "noise3_lanes.h"
#include "noise3_lanes_kernel.h"

namespace {

// The four-lane operations Noise3Lanes and FogShadeLanes are built from: D, M and W fill one
// 256-bit register; I, U and F fill 128 bits.
struct Avx2Ops {
  static constexpr int kWidth = 4;
  typedef double D __attribute__((vector_size(32)));
  typedef long long M __attribute__((vector_size(32)));
  typedef int I __attribute__((vector_size(16)));
  typedef unsigned U __attribute__((vector_size(16)));
  typedef float F __attribute__((vector_size(16)));
  typedef unsigned W __attribute__((vector_size(32)));
  static D floor(D x) {
    // Rounds toward negative infinity in one instruction, with floating-point exceptions
    // suppressed.
    return (D)_mm256_round_pd((__m256d)x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  }
  static D widen(F f) { return (D)_mm256_cvtps_pd((__m128)f); }
  static D toDouble(I i) { return (D)_mm256_cvtepi32_pd((__m128i)i); }
  // movemask gathers each 64-bit lane's sign bit; a true comparison sets all of a lane's bits, so
  // 0xF means all four lanes hold.
  static bool allSet(M mask) { return _mm256_movemask_pd((__m256d)mask) == 0xF; }
};

} // namespace

void noise3Element0Avx2(const float (*points)[3], double *values, int count) noexcept {
  // For count 6: one full vector for points 0 to 3, then lanes for points 4, 5, 5, 5, of which two
  // results are kept.
  Noise3Lanes<Avx2Ops>::run(points, values, count);
}

void noise3OctavesElement0Avx2(const float point[3], double *values, int count) noexcept {
  Noise3Lanes<Avx2Ops>::runOctaves(point, values, count);
}

void fogShadeLanesAvx2(const FogLaneShading &shading, const FogLanePoints &points, int count,
                       FogLaneColors &colors) noexcept {
  FogShadeLanes<Avx2Ops, 4>::run(shading, points, count, colors);
}
