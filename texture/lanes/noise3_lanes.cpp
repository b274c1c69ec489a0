// noise3_lanes.cpp - the choice of instruction set for the noise kernels:
// what the CPU offers, what the environment asks for, and the dispatch.
#include "noise3_lanes.h"

#include <cstdlib>
#include <cstring>

namespace {

using Kernel = void (*)(const float (*)[3], double *, int) noexcept;

constexpr Kernel kKernels[] = {noise3Element0Baseline, noise3Element0Avx2, noise3Element0Avx512};

using OctavesKernel = void (*)(const float *, double *, int) noexcept;

constexpr OctavesKernel kOctavesKernels[] = {
    noise3OctavesElement0Baseline, noise3OctavesElement0Avx2, noise3OctavesElement0Avx512};

// A few points (the octaves of one fractal sum) fill an AVX2 vector but
// leave most of an AVX-512 one idle; every CPU with AVX-512 has AVX2.
constexpr int kFewPoints = 4;

// -1 until the first use picks the starting level.
int activeLevel = -1;

int bestAvailable() {
  for (int level = int(SimdLevel::Avx512); level > 0; --level)
    if (simdLevelAvailable(SimdLevel(level))) return level;
  return int(SimdLevel::Baseline);
}

int startingLevel() {
  const char *asked = std::getenv("FOG_SIMD_LEVEL");
  if (asked) {
    for (SimdLevel level : kSimdLevels) {
      if (std::strcmp(asked, simdLevelName(level)) == 0 && simdLevelAvailable(level))
        return int(level);
    }
  }
  return bestAvailable();
}

int currentLevel() {
  if (activeLevel < 0) activeLevel = startingLevel();
  return activeLevel;
}

} // namespace

const char *simdLevelName(SimdLevel level) noexcept {
  switch (level) {
    case SimdLevel::Avx512:
      return "avx512";
    case SimdLevel::Avx2:
      return "avx2";
    case SimdLevel::Baseline:
      break;
  }
  return "baseline";
}

bool simdLevelAvailable(SimdLevel level) noexcept {
  __builtin_cpu_init();
  switch (level) {
    case SimdLevel::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    case SimdLevel::Avx2:
      return __builtin_cpu_supports("avx2");
    case SimdLevel::Baseline:
      return true;
  }
  return false;
}

SimdLevel simdLevelActive() noexcept {
  return SimdLevel(currentLevel());
}

bool simdLevelSelect(SimdLevel level) noexcept {
  if (!simdLevelAvailable(level)) return false;
  activeLevel = int(level);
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
    noise3OctavesElement0Avx2(point, values, count);
    return;
  }
  kOctavesKernels[level](point, values, count);
}
