// fog_shading_steps.cpp - the steps of the shading around the two fractal
// sums, written once and shared by the module's path and the plain
// reference.
#include <cmath>

#include "fog_shading.h"

namespace {

// Half-axes of the swirl ellipse, as single-precision constants.
constexpr float kSwirlRadiusY = 0.1f;
constexpr float kSwirlRadiusZ = 0.14f;

} // namespace

// The angle in radians: swirl speed times the time gives degrees, then the tuned factor converts
// them. For example, speed 90 and time 2 give 180 degrees, close to pi. The factor is applied
// last, in double.
double fogSwirlAngle(const FogTextureParams &params, double time) noexcept {
  return (static_cast<double>(params.swirlSpeed) * time) * FOG_SWIRL_DEGREES_TO_RADIANS;
}

// cy is rounded to single precision and sz stays double. At angle 0, cy is 0.1f and sz is 0.
FogSwirl fogSwirl(double angle) noexcept {
  FogSwirl swirl;
  swirl.cy = static_cast<float>(std::cos(angle) * static_cast<double>(kSwirlRadiusY));
  swirl.sz = std::sin(angle) * static_cast<double>(kSwirlRadiusZ);
  return swirl;
}

// The first sum's magnitude a raises x and y and lowers z, with fixed offsets. x1, y1 and z1 are
// each rounded to float before the drift and swirl are added, then rounded again. For example,
// point (0, 0, 0) with first sum -0.3 gives x1 2.3, y1 0.8 and z1 -2.3.
void fogMovedPoint(const float point[3], double firstSum, const FogTextureParams &params,
                   double time, const FogSwirl &swirl, float moved[3]) noexcept {
  const double a = std::fabs(firstSum);
  const float x1 = static_cast<float>((point[0] + a) + 2.0);
  const float y1 = static_cast<float>((point[1] + a) + 0.5);
  const float z1 = static_cast<float>((point[2] - 2.0) - a);
  moved[0] = static_cast<float>(x1 - static_cast<double>(params.driftSpeed) * time);
  moved[1] = static_cast<float>(static_cast<double>(swirl.cy) + y1);
  moved[2] = static_cast<float>(swirl.sz + z1);
}

// Only the magnitude of the second sum counts. It is rounded to float before any contrast power is
// taken.
float fogScaledSum(double secondSum, const FogTextureParams &params) noexcept {
  return static_cast<float>(std::fabs(secondSum) * static_cast<double>(params.thickness));
}

// shaped is capped at 1 but has no lower bound. Density is minimumDensity at 0 and maximumDensity
// at 1. For example, min 0.2, max 0.8 and shaped 0.5 give density 0.5, with transparency 127.5.
void fogColor(TextureColor &color, const FogTextureParams &params, double shaped) noexcept {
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
