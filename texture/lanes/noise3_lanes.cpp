// noise3_lanes.cpp - the choice of instruction set for the noise kernels:
// what the CPU offers, what the environment asks for, and the dispatch.
#include "noise3_lanes.h"

#include <atomic>
#include <cstdlib>

namespace {

using Kernel = void (*)(const float (*)[3], double *, int) noexcept;

constexpr Kernel kKernels[] = {noise3Element0Baseline, noise3Element0Avx2, noise3Element0Avx512};

using OctavesKernel = void (*)(const float *, double *, int) noexcept;

constexpr OctavesKernel kOctavesKernels[] = {
    noise3OctavesElement0Baseline, noise3OctavesElement0Avx2, noise3OctavesElement0Avx512};

// A few points (the octaves of one fractal sum) fill a 256-bit vector but
// leave most of a 512-bit one idle; every CPU with AVX-512 has AVX2. One
// point's octaves take the 256-bit vectors with the AVX-512 instructions,
// whose 32 registers hold the whole evaluation.
constexpr int kFewPoints = 4;

// -1 until the first use picks the starting level. Atomic, so that the
// choice is made once even if two threads make the first use together.
std::atomic<int> activeLevel{-1};

int currentLevel() {
  int level = activeLevel.load(std::memory_order_relaxed);
  if (level >= 0) return level;
  int unset = -1;
  level = int(simdLevelRequested(std::getenv(kSimdLevelVariable)));
  // Whichever thread stores first decides; the others take its choice.
  if (!activeLevel.compare_exchange_strong(unset, level, std::memory_order_relaxed)) return unset;
  return level;
}

} // namespace

SimdLevel simdLevelActive() noexcept {
  return SimdLevel(currentLevel());
}

bool simdLevelSelect(SimdLevel level) noexcept {
  if (!simdLevelAvailable(level)) return false;
  activeLevel.store(int(level), std::memory_order_relaxed);
  return true;
}

void noise3Element0Lanes(const float (*points)[3], double *values, int count) noexcept {
  const int level = currentLevel();
  if (level == int(SimdLevel::Avx512) && count <= kFewPoints) {
    noise3Element0Avx2(points, values, count);
    return;
  }
  kKernels[level](points, values, count);
}

void noise3OctavesElement0(const float point[3], double *values, int count) noexcept {
  const int level = currentLevel();
  if (level == int(SimdLevel::Avx512) && count <= kFewPoints) {
    noise3OctavesElement0Avx512Narrow(point, values, count);
    return;
  }
  kOctavesKernels[level](point, values, count);
}
