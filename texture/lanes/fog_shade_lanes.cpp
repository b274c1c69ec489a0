// fog_shade_lanes.cpp - the shading kernels' dispatch to the active level.
#include "fog_shade_lanes.h"

#include "noise3_lanes.h"

namespace {

using Kernel = void (*)(const FogLaneShading &, const FogLanePoints &, int,
                        FogLaneColors &) noexcept;

constexpr Kernel kKernels[] = {fogShadeLanesBaseline, fogShadeLanesAvx2, fogShadeLanesAvx512};

// A few points fill an AVX2 vector but leave most of an AVX-512 one idle;
// every CPU with AVX-512 has AVX2.
constexpr int kFewPoints = 4;

} // namespace

void fogShadeLanes(const FogLaneShading &shading, const FogLanePoints &points, int count,
                   FogLaneColors &colors) noexcept {
  const SimdLevel level = simdLevelActive();
  if (level == SimdLevel::Avx512 && count <= kFewPoints) {
    fogShadeLanesAvx2(shading, points, count, colors);
    return;
  }
  kKernels[int(level)](shading, points, count, colors);
}
