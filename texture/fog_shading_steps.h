// fog_shading_steps.h - the steps of the shading around the two fractal
// sums, written once and shared by the module's paths and the plain
// reference: the swirl angle and its terms, the point displaced by the first
// sum and moved by the time, the second sum scaled by the thickness, and the
// colour of the shaped density.
//
// Inline, so that the one-point path keeps them in its own chain instead of
// calling out for a few operations each; every rounding to single precision
// is written out where the fog was tuned with it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "cad_host.h"
#include "fog_params.h"

// Degrees to radians for the swirl: the double 0x3F91DF46A2529D44, a few
// units in the last place above pi/180, which the fog's motion was tuned with.
inline constexpr double FOG_SWIRL_DEGREES_TO_RADIANS =
    std::bit_cast<double>(uint64_t{0x3F91DF46A2529D44});

// Half-axes of the swirl ellipse, as single-precision constants.
inline constexpr float FOG_SWIRL_RADIUS_Y = 0.1f;
inline constexpr float FOG_SWIRL_RADIUS_Z = 0.14f;

struct FogSwirl {
  float cy;  // cos(angle) x 0.1, in single precision
  double sz; // sin(angle) x 0.14
};

inline double fogSwirlAngle(const FogTextureParams &params, double time) noexcept {
  return (static_cast<double>(params.swirlSpeed) * time) * FOG_SWIRL_DEGREES_TO_RADIANS;
}

inline FogSwirl fogSwirl(double angle) noexcept {
  FogSwirl swirl;
  swirl.cy = static_cast<float>(std::cos(angle) * static_cast<double>(FOG_SWIRL_RADIUS_Y));
  swirl.sz = std::sin(angle) * static_cast<double>(FOG_SWIRL_RADIUS_Z);
  return swirl;
}

inline void fogMovedPoint(const float point[3], double firstSum, const FogTextureParams &params,
                          double time, const FogSwirl &swirl, float moved[3]) noexcept {
  const double a = std::fabs(firstSum);
  const float x1 = static_cast<float>((point[0] + a) + 2.0);
  const float y1 = static_cast<float>((point[1] + a) + 0.5);
  const float z1 = static_cast<float>((point[2] - 2.0) - a);
  moved[0] = static_cast<float>(x1 - static_cast<double>(params.driftSpeed) * time);
  moved[1] = static_cast<float>(static_cast<double>(swirl.cy) + y1);
  moved[2] = static_cast<float>(swirl.sz + z1);
}

inline float fogScaledSum(double secondSum, const FogTextureParams &params) noexcept {
  return static_cast<float>(std::fabs(secondSum) * static_cast<double>(params.thickness));
}

inline void fogColor(TextureColor &color, const FogTextureParams &params, double shaped) noexcept {
  if (shaped > 1.0) {
    shaped = 1.0;
  }
  const double minimum = params.minimumDensity;
  const double density = shaped * (static_cast<double>(params.maximumDensity) - minimum) + minimum;
  color.red = static_cast<float>((density * params.primaryColor[0]) * 255.0);
  color.green = static_cast<float>((density * params.primaryColor[1]) * 255.0);
  color.blue = static_cast<float>((density * params.primaryColor[2]) * 255.0);
  color.transparency = static_cast<float>((1.0 - density) * 255.0);
}
