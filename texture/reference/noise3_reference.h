// noise3_reference.h - the lattice noise and its fractal sum written
// plainly, with a one-point cache of their own: the reference that the
// module's fast paths (noise3_cache.h, noise3_lanes.h) are tested and timed
// against. Not part of the shipped module; tests and benchmarks link it.
#pragma once

#include "noise3.h"

// The lattice with its one-point cache. A fresh object starts as the
// module's cache does, holding (-100000, -100000, -100000) with all zeros.
class Noise3Lattice {
 public:
  // The noise at the point. The reference designates the cache and stays
  // valid until the next evaluation; an exact repeat of the last point
  // returns the cache untouched.
  const NoiseResult &evaluate(const float point[3]) noexcept;

  // The noise at the point, evaluated without looking at the cache (which
  // then holds the point and its result).
  const NoiseResult &refill(const float point[3]) noexcept;

 private:
  double cachedPoint_[3] = {-100000.0, -100000.0, -100000.0};
  NoiseResult cachedResult_ = {0.0, 0.0, 0.0, 0.0};
};

// Sum of element 0 of the noise over the whole octaves of levelOfDetail
// (amplitude 1, 0.5, ... at the point, twice the point, ...), plus the
// fractional remainder times the next octave, one evaluation after another
// through `lattice`. The point is not modified.
double fractalSum(Noise3Lattice &lattice, const float point[3], double levelOfDetail) noexcept;
