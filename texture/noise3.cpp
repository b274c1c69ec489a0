// noise3.cpp - the lattice noise: hash, cell, Hermite weights and blend, and
// the fresh evaluation of all four elements at one point, written plainly.
#include "noise3.h"

#include <cmath>

#include "noise3_constants.h"
#include "saturating_int32.h"

namespace {

// Brings a lattice coordinate (an integral double) into the period. The
// rounded form is exact for magnitudes below about 2^53; beyond that, or for
// inf and NaN, it may land outside the period, and the exact remainder (or 0)
// is used instead so that the conversion to int32 stays defined.
double wrapLatticeCoordinate(double f) {
  const double half = NOISE3_HALF_PERIOD;
  if (f > half || f < -half) {
    f = f - std::floor(f * NOISE3_INVERSE_PERIOD + 0.5) * NOISE3_PERIOD;
  }
  if (f >= -half && f <= half) {
    return f;
  }
  if (!std::isfinite(f)) {
    return 0.0;
  }
  double r = std::fmod(f, NOISE3_PERIOD);
  if (r > half) {
    r -= NOISE3_PERIOD;
  } else if (r < -half) {
    r += NOISE3_PERIOD;
  }
  return r;
}

} // namespace

double noise3Hash(uint32_t n) noexcept {
  n = n ^ (n << NOISE3_HASH_SHIFT);
  uint32_t m = n * (n * n * NOISE3_HASH_A + NOISE3_HASH_B) - NOISE3_HASH_C;
  m = m & NOISE3_HASH_MASK;
  return 1.0 - m * NOISE3_TWO_TO_MINUS_30;
}

double noise3CornerHash(int element, int32_t x, int32_t y, int32_t z) noexcept {
  const uint32_t *mul = NOISE3_CORNER_MULTIPLIERS[element];
  // Unsigned arithmetic: the word wraps modulo 2^32 by design.
  const uint32_t word = mul[0] * static_cast<uint32_t>(x) + mul[1] * static_cast<uint32_t>(y) +
                        mul[2] * static_cast<uint32_t>(z);
  return noise3Hash(word);
}

int32_t noise3TruncateToInt32(double value) noexcept {
  return saturatingInt32(value);
}

Noise3Cell noise3Cell(double coordinate) noexcept {
  Noise3Cell cell;
  double f = std::floor(coordinate);
  cell.fraction = coordinate - f;
  f = wrapLatticeCoordinate(f);
  cell.lower = noise3TruncateToInt32(f);
  cell.upper = cell.lower == NOISE3_HALF_PERIOD ? -NOISE3_HALF_PERIOD : cell.lower + 1;
  return cell;
}

Noise3Weights noise3Weights(double t) noexcept {
  const double twoT = t + t;
  Noise3Weights w;
  w.h00 = (twoT - 3.0) * t * t + 1.0;
  w.h01 = (3.0 - twoT) * t * t;
  return w;
}

NoiseResult noise3Blend(const NoiseResult &lower, const NoiseResult &upper, double t,
                        int axis) noexcept {
  const Noise3Weights w = noise3Weights(t);
  NoiseResult r;
  for (int j = 0; j < 3; ++j) {
    r[j] = upper[j] * w.h01 + lower[j] * w.h00;
  }
  // Tangent weights h10 = ((t - 2) t + 1) t and h11 = (t - 1) t t, applied in
  // this grouping so that the value comes out bit for bit as tuned.
  r[3] = t * (((t - 2.0) * t + 1.0) * lower[axis] + ((t - 1.0) * upper[axis]) * t) +
         upper[3] * w.h01 + lower[3] * w.h00;
  return r;
}

namespace {

// The lattice cell of the point on each axis.
struct Noise3Cells {
  int32_t lower[3];
  int32_t upper[3];
  double fraction[3];
};

// Level 0 takes the random numbers of one corner; each level above blends
// two results of the level below along one more axis.
void interpolate(const Noise3Cells &cells, NoiseResult &result, int corner, int level) {
  if (level == 0) {
    const int32_t x = (corner & 1) ? cells.upper[0] : cells.lower[0];
    const int32_t y = (corner & 2) ? cells.upper[1] : cells.lower[1];
    const int32_t z = (corner & 4) ? cells.upper[2] : cells.lower[2];
    for (int j = 0; j < 4; ++j) {
      result[j] = noise3CornerHash(j, x, y, z);
    }
    return;
  }
  const int axis = level - 1;
  NoiseResult lower;
  NoiseResult upper;
  interpolate(cells, lower, corner, level - 1);
  interpolate(cells, upper, corner | (1 << axis), level - 1);
  result = noise3Blend(lower, upper, cells.fraction[axis], axis);
}

} // namespace

NoiseResult noise3Fresh(const float point[3]) noexcept {
  Noise3Cells cells;
  for (int axis = 0; axis < 3; ++axis) {
    const Noise3Cell cell = noise3Cell(static_cast<double>(point[axis]));
    cells.lower[axis] = cell.lower;
    cells.upper[axis] = cell.upper;
    cells.fraction[axis] = cell.fraction;
  }
  NoiseResult result;
  interpolate(cells, result, 0, 3);
  return result;
}
