// fog_shading_reference.cpp - the fog's colour and transparency at one
// shading point, written plainly over a given lattice: the reference that
// the module's shading (fog_shading.cpp) is tested and timed against; and
// the batch of plain jobs that the tests hand to the module's shadeFogItems.
//
// The point, the swirl term cy and the scaled sum are rounded to single
// precision where the fog was tuned that way (fog_shading_steps.h);
// everything else is a double.
#include "fog_shading_reference.h"

#include <cmath>
#include <cstring>

void shadeFogPointReference(TextureColor &color, FogTextureParams &params, const float point[3],
                            double time, Noise3Lattice &lattice) noexcept {
  clampFogParams(params);
  const double levelOfDetail = params.levelOfDetail;
  const double firstSum = fractalSum(lattice, point, levelOfDetail);
  float moved[3];
  fogMovedPoint(point, firstSum, params, time, fogSwirl(fogSwirlAngle(params, time)), moved);
  const float base = fogScaledSum(fractalSum(lattice, moved, levelOfDetail), params);
  // pow(0, 0) is 1, so contrast 0 gives the maximum density everywhere.
  fogColor(color, params,
           std::pow(static_cast<double>(base), static_cast<double>(params.contrast)));
}

void shadeFogBatch(const FogShadeJob *jobs, TextureColor *colors, int count) noexcept {
  if (count > FOG_SHADE_BATCH_MAX) count = FOG_SHADE_BATCH_MAX;
  FogTextureParams params[FOG_SHADE_BATCH_MAX];
  FogShadeItem items[FOG_SHADE_BATCH_MAX];
  for (int j = 0; j < count; ++j) {
    params[j] = jobs[j].params;
    clampFogParams(params[j]);
    items[j].params = &params[j];
    std::memcpy(items[j].point, jobs[j].point, sizeof items[j].point);
    items[j].time = jobs[j].time;
  }
  shadeFogItems(items, colors, count);
}
