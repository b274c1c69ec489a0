// fog_shading_reference.cpp - the fog's colour and transparency at one
// shading point, written plainly over a given lattice: the reference that
// the module's shading (fog_shading.cpp) is tested and timed against.
//
// The point, the swirl term cy and the scaled sum are rounded to single
// precision where the fog was tuned that way; everything else is a double.
#include <cmath>

#include "fog_shading.h"
#include "noise3.h"

namespace {

// Half-axes of the swirl ellipse, as single-precision constants.
constexpr float kSwirlRadiusY = 0.1f;
constexpr float kSwirlRadiusZ = 0.14f;

} // namespace

void shadeFogPointReference(TextureColor &color, FogTextureParams &params, const float point[3],
                            double time, Noise3Lattice &lattice) noexcept {
  clampFogParams(params);
  const double levelOfDetail = params.levelOfDetail;

  const double a = std::fabs(fractalSum(lattice, point, levelOfDetail));
  const float x1 = static_cast<float>((point[0] + a) + 2.0);
  const float y1 = static_cast<float>((point[1] + a) + 0.5);
  const float z1 = static_cast<float>((point[2] - 2.0) - a);

  const double angle =
      (static_cast<double>(params.swirlSpeed) * time) * FOG_SWIRL_DEGREES_TO_RADIANS;
  const float cy = static_cast<float>(std::cos(angle) * static_cast<double>(kSwirlRadiusY));
  const double sz = std::sin(angle) * static_cast<double>(kSwirlRadiusZ);
  const float moved[3] = {
      static_cast<float>(x1 - static_cast<double>(params.driftSpeed) * time),
      static_cast<float>(static_cast<double>(cy) + y1),
      static_cast<float>(sz + z1),
  };

  const float base = static_cast<float>(std::fabs(fractalSum(lattice, moved, levelOfDetail)) *
                                        static_cast<double>(params.thickness));
  // pow(0, 0) is 1, so contrast 0 gives the maximum density everywhere.
  double shaped = std::pow(static_cast<double>(base), static_cast<double>(params.contrast));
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
