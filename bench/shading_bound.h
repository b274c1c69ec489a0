// shading_bound.h - the least time one shading point can take on this CPU:
// the vector instructions of its noise evaluations and the scalar steps
// around them, divided by what the vector units can retire per cycle.
//
// The counts are those of the kernel (texture/lanes/noise3_lanes_kernel.h),
// one vector of lanes, one evaluation per lane:
//   cells of x, y, z: floor, fraction, range test, conversion, upper
//     neighbour: 5 double and 5 integer instructions per axis      30
//   widening of the float point                                     3
//   corner words: 6 multiplies, 12 additions                       18
//   8 corner hashes, two corners per integer vector: 4 x (9 integer
//     instructions and 2 shuffles), 8 conversions, 8 multiplies,
//     8 subtractions                                               68
//   Hermite weights of 3 axes, 5 instructions each                 15
//   7 blends of one value, 3 instructions each                     21
//   in all                                                        155
// The retire rate is what the widest x86-64 cores of today manage at best:
// 4 vector instructions of up to 256 bits a cycle, 2 of 512 bits, so the
// bound is a floor no code on this machine goes below. The steps around the
// sums (combining the octaves, moving the point, shaping the density,
// colour and bytes) are about 40 scalar operations, 4 a cycle.
#pragma once

#include <cstdint>

#include "simd_level.h"
#include "thread_clock.h"

inline constexpr int kKernelInstructionsPerEvaluation = 155;
inline constexpr int kScalarOperationsPerPoint = 40;
inline constexpr int kScalarOperationsPerCycle = 4;

inline int simdLanes(SimdLevel level) {
  return level == SimdLevel::Avx512 ? 8 : level == SimdLevel::Avx2 ? 4 : 2;
}

inline int vectorInstructionsPerCycle(SimdLevel level) {
  return level == SimdLevel::Avx512 ? 2 : 4;
}

// Cycles of one shading point whose two fractal sums make `evaluations`
// noise evaluations each.
inline double boundCyclesPerPoint(SimdLevel level, int evaluations) {
  const double perEvaluation = double(kKernelInstructionsPerEvaluation) /
                               (vectorInstructionsPerCycle(level) * simdLanes(level));
  return 2.0 * evaluations * perEvaluation +
         double(kScalarOperationsPerPoint) / kScalarOperationsPerCycle;
}

// This core's clock while it works: a chain of dependent additions, one a
// cycle, timed by the thread's processor time; the best of many short tries.
inline double cyclesPerNanosecond() {
  constexpr uint64_t kAdditions = 2'000'000;
  double best = 0.0;
  for (int attempt = 0; attempt < 50; ++attempt) {
    uint64_t x = 0;
    const double start = threadSeconds();
    for (uint64_t i = 0; i < kAdditions; i += 8) {
      asm volatile(
          "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
          "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
          : "+r"(x));
    }
    const double ns = (threadSeconds() - start) * 1e9;
    if (double(kAdditions) / ns > best) best = double(kAdditions) / ns;
  }
  return best;
}
