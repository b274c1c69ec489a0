// noise3_reference.cpp - the plain lattice with its cache, and the plain
// fractal sum over it.
#include "noise3_reference.h"

const NoiseResult &Noise3Lattice::evaluate(const float point[3]) noexcept {
  const double p[3] = {point[0], point[1], point[2]};
  // Exact equality: a NaN coordinate never hits, and a cached NaN never matches.
  if (p[0] == cachedPoint_[0] && p[1] == cachedPoint_[1] && p[2] == cachedPoint_[2]) {
    return cachedResult_;
  }
  return refill(point);
}

const NoiseResult &Noise3Lattice::refill(const float point[3]) noexcept {
  for (int axis = 0; axis < 3; ++axis) cachedPoint_[axis] = point[axis];
  cachedResult_ = noise3Fresh(point);
  return cachedResult_;
}

double fractalSum(Noise3Lattice &lattice, const float point[3], double levelOfDetail) noexcept {
  float copy[3] = {point[0], point[1], point[2]};
  const int32_t octaves = noise3TruncateToInt32(levelOfDetail);
  double amplitude = 1.0;
  double sum = 0.0;
  for (int32_t i = 0; i < octaves; ++i) {
    const NoiseResult &r = lattice.evaluate(copy);
    sum = amplitude * r[0] + sum;
    amplitude = amplitude * 0.5;
    for (float &c : copy) {
      c = static_cast<float>(c * 2.0);
    }
  }
  const double fraction = levelOfDetail - octaves;
  if (fraction == 0.0) {
    return sum;
  }
  const NoiseResult &r = lattice.evaluate(copy);
  return (fraction * amplitude) * r[0] + sum;
}
