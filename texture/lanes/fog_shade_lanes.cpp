// fog_shade_lanes.cpp - the shading kernels' dispatch to the active level.
#include "fog_shade_lanes.h"

#include "noise3_lanes.h"

namespace {

using Kernel = void (*)(const FogLaneShading &, const FogLanePoints &, int,
                        FogLaneColors &) noexcept;

// The table is indexed by simdLevelActive() converted to int; each position holds the kernel for
// that level.
constexpr Kernel kKernels[] = {fogShadeLanesBaseline, fogShadeLanesAvx2, fogShadeLanesAvx512};

} // namespace

void fogShadeLanes(const FogLaneShading &shading, const FogLanePoints &points, int count,
                   FogLaneColors &colors) noexcept {
  // The level is asked for on every call, and the chosen kernel does all the shading.
  kKernels[int(simdLevelActive())](shading, points, count, colors);
}
