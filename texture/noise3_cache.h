// noise3_cache.h - the module-wide lattice cache and the fast fractal sums
// that go through it.
//
// The module evaluates the noise through one cache, as if through one
// Noise3Lattice alive from load to unload: an exact repeat of the last point
// answers the cached result, and the cache starts at (-100000, -100000,
// -100000) with all zeros. Since the cached result of every other point is
// the noise there, only that start-up entry ever makes a cached answer
// differ from a fresh one. So the fast paths evaluate element 0 afresh for
// all their points at once (noise3_lanes.h) and replay the cache over the
// run: the answers the start-up entry would give become 0, and the cache is
// left holding the last point. The other three elements are worked out only
// when noise3Evaluate asks for them.
//
// Module-wide state without locks, like the rest of the module.
#pragma once

#include <cstdint>

#include "noise3.h"
#include "saturating_int32.h"

// Most evaluations one fractal sum makes when its level of detail is at most
// 24, the shading's cap: 24 whole octaves, or 23 and a fractional one; a
// level that is not a number or negative makes one.
inline constexpr int kFractalSumMaxEvaluations = 25;

// How a level of detail divides into octaves, as fractalSum takes it.
struct FractalPlan {
  int32_t octaves;     // the level truncated; no whole octave when <= 0
  double fraction;     // level - octaves
  int64_t evaluations; // octaves, plus one when fraction is not 0
};
// Inline: the one-point path works it out for every point.
inline FractalPlan fractalPlan(double levelOfDetail) noexcept {
  FractalPlan plan;
  plan.octaves = saturatingInt32(levelOfDetail);
  plan.fraction = levelOfDetail - plan.octaves;
  plan.evaluations = (plan.octaves > 0 ? plan.octaves : 0) + (plan.fraction == 0.0 ? 0 : 1);
  return plan;
}

// The points of the first `count` evaluations of a fractal sum at `point`:
// the point, then each one doubled in single precision. Inline, as the
// batches call it twice a point.
inline void fractalSumPoints(const float point[3], int count, float (*points)[3]) noexcept {
  float copy[3] = {point[0], point[1], point[2]};
  for (int i = 0; i < count; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      points[i][axis] = copy[axis];
      copy[axis] = static_cast<float>(copy[axis] * 2.0);
    }
  }
}

// The element-0 values of the first `count` evaluations of a fractal sum at
// `point` (at most kFractalSumMaxEvaluations) through the module's cache:
// what fractalSumPoints, noise3Element0Lanes and noise3CacheReplay give
// together, without listing the points once the cache has left its
// start-up entry.
void fractalSumValues(const float point[3], int count, double *values) noexcept;

// The sum of the plan's octaves over the element-0 values of its
// evaluations, added in fractalSum's order; plan.evaluations values.
inline double fractalSumCombine(const FractalPlan &plan, const double *values) noexcept {
  double amplitude = 1.0;
  double sum = 0.0;
  for (int32_t i = 0; i < plan.octaves; ++i) {
    sum = amplitude * values[i] + sum;
    amplitude = amplitude * 0.5;
  }
  if (plan.fraction == 0.0) return sum;
  return (plan.fraction * amplitude) * values[plan.octaves > 0 ? plan.octaves : 0] + sum;
}

// Whether the cache still holds its start-up entry.
bool noise3CachePristine() noexcept;

// `values` hold fresh element-0 values of `count` evaluations made in this
// order; gives each the answer of the cache instead (0 where the start-up
// entry would answer) and leaves the cache as the evaluations would.
void noise3CacheReplay(const float (*points)[3], double *values, int count) noexcept;

// Leaves the cache holding the noise of `point`, as after evaluating it.
void noise3CacheHold(const float point[3]) noexcept;
