// noise3_lanes_avx512.cpp - noise element 0 eight points at a time with
// AVX-512, and the whole shading four vectors of eight points at a time; one
// point's few octaves four at a time, with its instructions on 256-bit
// vectors, where its 32 registers hold them (compiled for AVX-512
// F/DQ/BW/VL; called only when the CPU has them).
#include <immintrin.h>

#include "fog_shade_lanes_kernel.h"
#include "noise3_lanes.h"
#include "noise3_lanes_kernel.h"

namespace {

struct Avx512Ops {
  static constexpr int kWidth = 8;
  typedef double D __attribute__((vector_size(64)));
  typedef long long M __attribute__((vector_size(64)));
  typedef int I __attribute__((vector_size(32)));
  typedef unsigned U __attribute__((vector_size(32)));
  typedef float F __attribute__((vector_size(32)));
  typedef unsigned W __attribute__((vector_size(64)));
  static D floor(D x) {
    return (D)_mm512_mask_roundscale_pd((__m512d)x, 0xFF, (__m512d)x,
                                        _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  }
  static D widen(F f) { return (D)_mm512_maskz_cvtps_pd(0xFF, (__m256)f); }
  static D toDouble(I i) { return (D)_mm512_maskz_cvtepi32_pd(0xFF, (__m256i)i); }
  static bool allSet(M mask) {
    return _mm512_cmpneq_epi64_mask((__m512i)mask, _mm512_setzero_si512()) == 0xFF;
  }
};

// Four lanes with the AVX-512 instructions on 256-bit vectors (AVX-512VL):
// the same operations as AVX2's, with 32 registers and mask registers.
struct Avx512NarrowOps {
  static constexpr int kWidth = 4;
  typedef double D __attribute__((vector_size(32)));
  typedef long long M __attribute__((vector_size(32)));
  typedef int I __attribute__((vector_size(16)));
  typedef unsigned U __attribute__((vector_size(16)));
  typedef float F __attribute__((vector_size(16)));
  typedef unsigned W __attribute__((vector_size(32)));
  static D floor(D x) {
    return (D)_mm256_roundscale_pd((__m256d)x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  }
  static D widen(F f) { return (D)_mm256_cvtps_pd((__m128)f); }
  static D toDouble(I i) { return (D)_mm256_cvtepi32_pd((__m128i)i); }
  static bool allSet(M mask) { return _mm256_movemask_pd((__m256d)mask) == 0xF; }
};

} // namespace

void noise3OctavesElement0Avx512Narrow(const float point[3], double *values, int count) noexcept {
  Noise3Lanes<Avx512NarrowOps>::runOctaves(point, values, count);
}

void noise3Element0Avx512(const float (*points)[3], double *values, int count) noexcept {
  Noise3Lanes<Avx512Ops>::run(points, values, count);
}

void noise3OctavesElement0Avx512(const float point[3], double *values, int count) noexcept {
  Noise3Lanes<Avx512Ops>::runOctaves(point, values, count);
}

void fogShadeLanesAvx512(const FogLaneShading &shading, const FogLanePoints &points, int count,
                         FogLaneColors &colors) noexcept {
  // A batch's 32 points at once: each instruction works on eight lanes, so
  // that the processor has the more of them in flight side by side.
  FogShadeLanes<Avx512Ops, 4>::run(shading, points, count, colors);
}
