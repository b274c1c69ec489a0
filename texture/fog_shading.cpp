// fog_shading.cpp - the module's shading: the clamps, one point at a time
// (dlmTextureProcedure) and a run of points at a time (the preview).
//
// The arithmetic is shadeFogPointReference's, operation for operation; what
// differs is how the work is arranged. Each fractal sum evaluates all its
// octaves side by side (noise3_cache.h); a run of points that share a block
// and a time is shaded whole in the lanes (fog_shade_lanes.h), one point per
// lane. The cosine and sine of the swirl angle are taken once per angle, not
// per point, and a contrast of 1 skips the power, as pow(x, 1) is exactly x.
#include "fog_shading.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "noise3_cache.h"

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

namespace {

// What the lanes need of a clamped block at a time.
FogLaneShading laneShading(const FogTextureParams &params, double time) {
  const FractalPlan plan = fractalPlan(params.levelOfDetail);
  const FogSwirl &swirl = swirlOf(params, time);
  FogLaneShading s;
  s.octaves = plan.octaves;
  s.evaluations = int32_t(plan.evaluations);
  s.fraction = plan.fraction;
  s.driftTime = static_cast<double>(params.driftSpeed) * time;
  s.swirlY = swirl.cy;
  s.swirlZ = swirl.sz;
  s.thickness = params.thickness;
  s.contrast = params.contrast;
  s.minimumDensity = params.minimumDensity;
  s.densityRange = static_cast<double>(params.maximumDensity) - s.minimumDensity;
  for (int c = 0; c < 3; ++c) s.primaryColor[c] = params.primaryColor[c];
  return s;
}

} // namespace

void shadeFogRun(const FogTextureParams &params, double time, const FogLanePoints &points,
                 int count, FogLaneColors &colors) noexcept {
  // While the cache holds its start-up entry, a point's answer can depend on
  // the one before it in the middle of its sums; those go one at a time.
  int first = 0;
  for (; first < count && noise3CachePristine(); ++first) {
    const float point[3] = {points.x[first], points.y[first], points.z[first]};
    TextureColor color;
    shadeClamped(color, params, point, time);
    colors.red[first] = color.red;
    colors.green[first] = color.green;
    colors.blue[first] = color.blue;
    colors.transparency[first] = color.transparency;
  }
  if (first == count) return;
  const FogLaneShading shading = laneShading(params, time);
  const FogLanePoints rest = {points.x + first, points.y + first, points.z + first};
  FogLaneColors restColors = {colors.red + first,
                              colors.green + first,
                              colors.blue + first,
                              colors.transparency + first,
                              {}};
  fogShadeLanes(shading, rest, count - first, restColors);
  // The cache ends on the last point evaluated: the last octave of the last
  // point's second sum.
  if (shading.evaluations > 0) {
    float octaves[kFractalSumMaxEvaluations][3];
    fractalSumPoints(restColors.lastMoved, shading.evaluations, octaves);
    noise3CacheHold(octaves[shading.evaluations - 1]);
  }
}

void shadeFogItems(const FogShadeItem *items, TextureColor *colors, int count) noexcept {
  if (count > FOG_SHADE_BATCH_MAX) count = FOG_SHADE_BATCH_MAX;
  float x[FOG_SHADE_BATCH_MAX];
  float y[FOG_SHADE_BATCH_MAX];
  float z[FOG_SHADE_BATCH_MAX];
  for (int j = 0; j < count; ++j) {
    x[j] = items[j].point[0];
    y[j] = items[j].point[1];
    z[j] = items[j].point[2];
  }
  float red[FOG_SHADE_BATCH_MAX];
  float green[FOG_SHADE_BATCH_MAX];
  float blue[FOG_SHADE_BATCH_MAX];
  float transparency[FOG_SHADE_BATCH_MAX];
  // Runs of items that share a block and a time, shaded in order.
  for (int start = 0, end = 0; start < count; start = end) {
    for (end = start + 1;
         end < count && items[end].params == items[start].params &&
         std::bit_cast<uint64_t>(items[end].time) == std::bit_cast<uint64_t>(items[start].time);
         ++end) {
    }
    const FogLanePoints points = {x + start, y + start, z + start};
    FogLaneColors runColors = {red + start, green + start, blue + start, transparency + start, {}};
    shadeFogRun(*items[start].params, items[start].time, points, end - start, runColors);
  }
  for (int j = 0; j < count; ++j)
    colors[j] = TextureColor{red[j], green[j], blue[j], transparency[j]};
}
