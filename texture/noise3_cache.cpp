// noise3_cache.cpp - the module-wide lattice cache, noise3Evaluate and the
// module's fractal sum, which evaluates its octaves side by side.
#include "noise3_cache.h"

#include "noise3_lanes.h"

namespace {

struct ModuleCache {
  double point[3] = {-100000.0, -100000.0, -100000.0};
  bool pristine = true; // still the start-up entry, whose result is all zeros
  // The four elements at `point`; worked out on demand once a fast path has
  // moved the cache (they are the noise there, as the entry is no longer
  // the start-up one).
  NoiseResult result = {0.0, 0.0, 0.0, 0.0};
  bool resultCurrent = true;
};

ModuleCache moduleCache;

bool isCachedPoint(const float point[3]) {
  const double p[3] = {point[0], point[1], point[2]};
  // Exact equality, so that a NaN coordinate never hits.
  return p[0] == moduleCache.point[0] && p[1] == moduleCache.point[1] &&
         p[2] == moduleCache.point[2];
}

constexpr int kChunk = 32;

} // namespace

void fractalSumValues(const float point[3], int count, double *values) noexcept {
  if (count <= 0) return;
  if (moduleCache.pristine) {
    float points[kFractalSumMaxEvaluations][3];
    fractalSumPoints(point, count, points);
    noise3Element0Lanes(points, values, count);
    noise3CacheReplay(points, values, count);
    return;
  }
  noise3OctavesElement0(point, values, count);
  // The last octave's point, doubled as fractalSumPoints doubles it.
  const float scale = static_cast<float>(int64_t(1) << (count - 1));
  const float last[3] = {point[0] * scale, point[1] * scale, point[2] * scale};
  noise3CacheHold(last);
}

bool noise3CachePristine() noexcept {
  return moduleCache.pristine;
}

void noise3CacheReplay(const float (*points)[3], double *values, int count) noexcept {
  if (count <= 0) return;
  int i = 0;
  if (moduleCache.pristine) {
    for (; i < count && isCachedPoint(points[i]); ++i) values[i] = 0.0;
    if (i == count) return; // every evaluation hit the start-up entry
  }
  noise3CacheHold(points[count - 1]);
}

void noise3CacheHold(const float point[3]) noexcept {
  for (int axis = 0; axis < 3; ++axis) moduleCache.point[axis] = point[axis];
  moduleCache.pristine = false;
  moduleCache.resultCurrent = false;
}

const NoiseResult &noise3Evaluate(const float point[3]) noexcept {
  if (isCachedPoint(point)) {
    if (!moduleCache.resultCurrent) {
      moduleCache.result = noise3Fresh(point);
      moduleCache.resultCurrent = true;
    }
    return moduleCache.result;
  }
  moduleCache.result = noise3Fresh(point);
  for (int axis = 0; axis < 3; ++axis) moduleCache.point[axis] = point[axis];
  moduleCache.pristine = false;
  moduleCache.resultCurrent = true;
  return moduleCache.result;
}

double fractalSum(const float point[3], double levelOfDetail) noexcept {
  const FractalPlan plan = fractalPlan(levelOfDetail);
  if (plan.evaluations <= kFractalSumMaxEvaluations) {
    double values[kFractalSumMaxEvaluations];
    fractalSumValues(point, int(plan.evaluations), values);
    return fractalSumCombine(plan, values);
  }
  float points[kChunk][3];
  double values[kChunk];
  float next[3] = {point[0], point[1], point[2]};
  double amplitude = 1.0;
  double sum = 0.0;
  // Chunks keep the stack small for any level.
  for (int64_t done = 0; done < plan.evaluations; done += kChunk) {
    const int count = plan.evaluations - done < kChunk ? int(plan.evaluations - done) : kChunk;
    fractalSumPoints(next, count, points);
    for (int axis = 0; axis < 3; ++axis)
      next[axis] = static_cast<float>(points[count - 1][axis] * 2.0);
    noise3Element0Lanes(points, values, count);
    noise3CacheReplay(points, values, count);
    for (int i = 0; i < count; ++i) {
      if (done + i < plan.octaves) {
        sum = amplitude * values[i] + sum;
        amplitude = amplitude * 0.5;
      } else {
        return (plan.fraction * amplitude) * values[i] + sum;
      }
    }
  }
  return sum;
}
