// fog_shading.cpp - the module's shading: the clamps, one point at a time
// (dlmTextureProcedure) and a run of points at a time (the preview).
//
// The arithmetic is shadeFogPointReference's, operation for operation; what
// differs is how the work is arranged. Each fractal sum evaluates all its
// octaves side by side (noise3_cache.h); a batch evaluates the first sums of
// all its points together, then all the second sums. The cosine and sine of
// the swirl angle are taken once per angle, not per point, and a contrast of
// 1 skips the power, as pow(x, 1) is exactly x.
#include "fog_shading.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "noise3_cache.h"
#include "noise3_lanes.h"

namespace {

constexpr float kMaximumLevelOfDetail = 24.0f;

// The terms of the last swirl angle, by its bit pattern (a NaN angle
// matches itself, and cos and sin of it give the same NaN each time).
struct SwirlMemo {
  bool valid = false;
  uint64_t angleBits = 0;
  FogSwirl swirl{};
};
SwirlMemo swirlMemo;

const FogSwirl &swirlOf(const FogTextureParams &params, double time) {
  const double angle = fogSwirlAngle(params, time);
  uint64_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  if (!swirlMemo.valid || swirlMemo.angleBits != bits) {
    swirlMemo.swirl = fogSwirl(angle);
    swirlMemo.angleBits = bits;
    swirlMemo.valid = true;
  }
  return swirlMemo.swirl;
}

void movedPoint(const float point[3], double firstSum, const FogTextureParams &params, double time,
                float moved[3]) {
  fogMovedPoint(point, firstSum, params, time, swirlOf(params, time), moved);
}

void colorFromSecondSum(TextureColor &color, const FogTextureParams &params, double secondSum) {
  const float base = fogScaledSum(secondSum, params);
  fogColor(color, params,
           params.contrast == 1.0f
               ? static_cast<double>(base)
               : std::pow(static_cast<double>(base), static_cast<double>(params.contrast)));
}

// One fractal sum of a clamped level of detail through the module's cache.
double clampedFractalSum(const float point[3], const FractalPlan &plan) {
  double values[kFractalSumMaxEvaluations];
  fractalSumValues(point, int(plan.evaluations), values);
  return fractalSumCombine(plan, values);
}

// shadeFogPoint for a block that is already clamped.
void shadeClamped(TextureColor &color, const FogTextureParams &params, const float point[3],
                  double time) {
  const FractalPlan plan = fractalPlan(params.levelOfDetail);
  float moved[3];
  movedPoint(point, clampedFractalSum(point, plan), params, time, moved);
  colorFromSecondSum(color, params, clampedFractalSum(moved, plan));
}

} // namespace

void clampFogParams(FogTextureParams &params) noexcept {
  if (params.levelOfDetail > kMaximumLevelOfDetail) {
    params.levelOfDetail = kMaximumLevelOfDetail;
  }
  // The power below must never see a negative base or exponent.
  if (params.thickness < 0.0f || std::isnan(params.thickness)) {
    params.thickness = 0.0f;
  }
  if (params.contrast < 0.0f || std::isnan(params.contrast)) {
    params.contrast = 0.0f;
  }
}

void shadeFogPoint(TextureColor &color, FogTextureParams &params, const float point[3],
                   double time) noexcept {
  clampFogParams(params);
  shadeClamped(color, params, point, time);
}

void shadeFogItems(const FogShadeItem *items, TextureColor *colors, int count) noexcept {
  if (count > FOG_SHADE_BATCH_MAX) count = FOG_SHADE_BATCH_MAX;
  // While the cache holds its start-up entry, a point's answer can depend on
  // the one before it in the middle of its sums; those go one at a time.
  int first = 0;
  for (; first < count && noise3CachePristine(); ++first)
    shadeClamped(colors[first], *items[first].params, items[first].point, items[first].time);
  if (first == count) return;

  float points[FOG_SHADE_BATCH_MAX * kFractalSumMaxEvaluations][3];
  double values[FOG_SHADE_BATCH_MAX * kFractalSumMaxEvaluations];
  FractalPlan plans[FOG_SHADE_BATCH_MAX];
  int offsets[FOG_SHADE_BATCH_MAX];
  int total = 0;
  for (int j = first; j < count; ++j) {
    const bool sameBlock = j > first && items[j].params == items[j - 1].params;
    plans[j] = sameBlock ? plans[j - 1] : fractalPlan(items[j].params->levelOfDetail);
    offsets[j] = total;
    fractalSumPoints(items[j].point, int(plans[j].evaluations), points + total);
    total += int(plans[j].evaluations);
  }
  noise3Element0Lanes(points, values, total);

  float moved[FOG_SHADE_BATCH_MAX][3];
  FogSwirl swirl{};
  for (int j = first; j < count; ++j) {
    const FogShadeItem &item = items[j];
    // The same block at the same time swirls by the same angle.
    if (j == first || item.params != items[j - 1].params ||
        std::bit_cast<uint64_t>(item.time) != std::bit_cast<uint64_t>(items[j - 1].time))
      swirl = swirlOf(*item.params, item.time);
    fogMovedPoint(item.point, fractalSumCombine(plans[j], values + offsets[j]), *item.params,
                  item.time, swirl, moved[j]);
  }
  for (int j = first; j < count; ++j)
    fractalSumPoints(moved[j], int(plans[j].evaluations), points + offsets[j]);
  noise3Element0Lanes(points, values, total);
  for (int j = first; j < count; ++j) {
    colorFromSecondSum(colors[j], *items[j].params,
                       fractalSumCombine(plans[j], values + offsets[j]));
  }

  // The cache ends on the last point evaluated, a second sum's last octave.
  if (total > 0) noise3CacheHold(points[total - 1]);
}
