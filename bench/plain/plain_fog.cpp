// plain_fog.cpp - the plain transcription of the fog's arithmetic.
//
// Compiled at -O2 whatever the build type, and never with fused
// multiply-add, so that it stays the same yardstick in every build.
#include "plain_fog.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace plainfog {
namespace {

// Row j weights the x, y and z lattice coordinates that are hashed into element j of a corner, so
// each of the four elements gets its own pseudo-random value; the unsigned products wrap modulo
// 2^32.
constexpr uint32_t kMultipliers[4][3] = {
    {67, 59, 71}, {73, 79, 83}, {89, 97, 101}, {103, 107, 109}};
constexpr double kHalfPeriod = 500000000.0;
constexpr double kDegreesToRadians = std::bit_cast<double>(uint64_t{0x3F91DF46A2529D44});

double hash(uint32_t n) {
  n = n ^ (n << 13);
  // The masked result keeps 31 bits, so m lies in [0, 2^31).
  const uint32_t m = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  // m times 2^-30 lies in [0, 2), so the hash lies in (-1, 1]; for example, m = 0 gives exactly
  // 1.0.
  return 1.0 - m * 9.313225746154785e-10;
}

// Saturates instead of overflowing: NaN gives 0, 3e9 gives INT32_MAX and -3e9 gives INT32_MIN.
int32_t toInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// The lower lattice coordinate, wrapped into the period, and the fraction.
void cell(double coordinate, int32_t &lower, int32_t &upper, double &fraction) {
  double f = std::floor(coordinate);
  // The fraction comes from the unwrapped floor, so wrapping the cell never moves the point within
  // it.
  fraction = coordinate - f;
  // Cells beyond half the period of 1e9 are pulled back by whole periods; for example, f = 1.2e9
  // subtracts 1 * 1e9 and leaves 2e8.
  if (f > kHalfPeriod || f < -kHalfPeriod) f = f - std::floor(f * 1e-9 + 0.5) * 1e9;
  // A second pass handles what the first leaves outside the range: NaN and infinities fail the
  // comparison and become cell 0, and finite values are folded with fmod.
  if (!(f >= -kHalfPeriod && f <= kHalfPeriod)) {
    if (!std::isfinite(f)) {
      f = 0.0;
    } else {
      f = std::fmod(f, 1e9);
      if (f > kHalfPeriod) f -= 1e9;
      if (f < -kHalfPeriod) f += 1e9;
    }
  }
  lower = toInt32(f);
  // The upper neighbour of the last cell is the first, which closes the period.
  upper = lower == 500000000 ? -500000000 : lower + 1;
}

// Blends two results along one axis at t.
void blend(const double *lower, const double *upper, double t, int axis, double *result) {
  const double twoT = t + t;
  // These are the Hermite value weights: at t = 0, h00 = 1 and h01 = 0, and at t = 1 the weights
  // are reversed.
  const double h00 = (twoT - 3.0) * t * t + 1.0;
  const double h01 = (3.0 - twoT) * t * t;
  // The three slopes and the value (element 3) use the same value weights.
  for (int j = 0; j < 3; ++j) result[j] = upper[j] * h01 + lower[j] * h00;
  // The value also takes the tangent terms, the lower and upper slopes along `axis` weighted
  // t(1-t)^2 and t^2(t-1).
  result[3] = t * (((t - 2.0) * t + 1.0) * lower[axis] + ((t - 1.0) * upper[axis]) * t) +
              upper[3] * h01 + lower[3] * h00;
}

} // namespace

void noise(const float point[3], double result[4]) noexcept {
  int32_t lower[3];
  int32_t upper[3];
  double fraction[3];
  for (int axis = 0; axis < 3; ++axis)
    cell(static_cast<double>(point[axis]), lower[axis], upper[axis], fraction[axis]);
  // Corner c takes the upper coordinate of x, y, z for its bits 1, 2, 4.
  double corners[8][4];
  for (int c = 0; c < 8; ++c) {
    const uint32_t x = static_cast<uint32_t>((c & 1) ? upper[0] : lower[0]);
    const uint32_t y = static_cast<uint32_t>((c & 2) ? upper[1] : lower[1]);
    const uint32_t z = static_cast<uint32_t>((c & 4) ? upper[2] : lower[2]);
    for (int j = 0; j < 4; ++j)
      corners[c][j] =
          hash(kMultipliers[j][0] * x + kMultipliers[j][1] * y + kMultipliers[j][2] * z);
  }
  double alongX[4][4];
  // Corners 2k and 2k+1 differ only in bit 1, so this step blends along x.
  for (int k = 0; k < 4; ++k) blend(corners[2 * k], corners[2 * k + 1], fraction[0], 0, alongX[k]);
  double alongY[2][4];
  // The two blended values in each pair differ only in the y bit.
  for (int k = 0; k < 2; ++k) blend(alongX[2 * k], alongX[2 * k + 1], fraction[1], 1, alongY[k]);
  blend(alongY[0], alongY[1], fraction[2], 2, result);
}

double fractalSum(const float point[3], double levelOfDetail) noexcept {
  float p[3] = {point[0], point[1], point[2]};
  const int32_t octaves = toInt32(levelOfDetail);
  double amplitude = 1.0;
  double sum = 0.0;
  double r[4];
  for (int32_t i = 0; i < octaves; ++i) {
    noise(p, r);
    sum = amplitude * r[0] + sum;
    amplitude = amplitude * 0.5;
    for (float &c : p) c = static_cast<float>(c * 2.0);
  }
  const double fraction = levelOfDetail - octaves;
  if (fraction == 0.0) return sum;
  noise(p, r);
  return (fraction * amplitude) * r[0] + sum;
}

void shade(TextureColor &color, FogTextureParams params, const float point[3],
           double time) noexcept {
  // Capping the level caps the work at 24 whole octaves per sum.
  if (params.levelOfDetail > 24.0f) params.levelOfDetail = 24.0f;
  if (params.thickness < 0.0f || std::isnan(params.thickness)) params.thickness = 0.0f;
  if (params.contrast < 0.0f || std::isnan(params.contrast)) params.contrast = 0.0f;
  const double levelOfDetail = params.levelOfDetail;

  // The first sum displaces the point that the second sum samples.
  const double a = std::fabs(fractalSum(point, levelOfDetail));
  const double angle = (static_cast<double>(params.swirlSpeed) * time) * kDegreesToRadians;
  const float cy = static_cast<float>(std::cos(angle) * static_cast<double>(0.1f));
  const double sz = std::sin(angle) * static_cast<double>(0.14f);
  const float x1 = static_cast<float>((point[0] + a) + 2.0);
  const float y1 = static_cast<float>((point[1] + a) + 0.5);
  const float z1 = static_cast<float>((point[2] - 2.0) - a);
  const float moved[3] = {
      static_cast<float>(x1 - static_cast<double>(params.driftSpeed) * time),
      static_cast<float>(static_cast<double>(cy) + y1),
      static_cast<float>(sz + z1),
  };
  const float base = static_cast<float>(std::fabs(fractalSum(moved, levelOfDetail)) *
                                        static_cast<double>(params.thickness));
  // A contrast of 0 makes pow return 1 for every base, so the density becomes the maximum.
  double shaped = std::pow(static_cast<double>(base), static_cast<double>(params.contrast));
  if (shaped > 1.0) shaped = 1.0;
  const double minimum = params.minimumDensity;
  const double density = shaped * (static_cast<double>(params.maximumDensity) - minimum) + minimum;
  color.red = static_cast<float>((density * params.primaryColor[0]) * 255.0);
  color.green = static_cast<float>((density * params.primaryColor[1]) * 255.0);
  color.blue = static_cast<float>((density * params.primaryColor[2]) * 255.0);
  // Transparency falls as density rises: density 0.25 gives 191.25.
  color.transparency = static_cast<float>((1.0 - density) * 255.0);
}

} // namespace plainfog
