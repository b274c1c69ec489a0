// The benchmarks' yardstick, the plain transcription of the fog's
// arithmetic, gives the reference's bits: noise, fractal sums and shading.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exact_results.h"
#include "fog_shading_reference.h"
#include "plain_fog.h"

namespace {

// The fixed seed of 29 makes every run draw the same inputs, so a failure repeats.
class Inputs {
 public:
  // Ordinary places, the lattice wrap, beyond it and the non-finite.
  float coordinate() {
    // Cases 0 to 3 are picked with odd choices, and the default covers picks 4 and 5, so the range
    // -8 to 8 comes twice as often as the others.
    switch (pick_(rng_) % 6) {
      case 0:
        return std::uniform_real_distribution<float>(-1e4f, 1e4f)(rng_);
      case 1:
        // Near 5e8, floats are 32 apart, so these are nine consecutive floats around ±5e8.
        return (pick_(rng_) % 2 ? 1.0f : -1.0f) * (5e8f + 32.0f * float(int(pick_(rng_) % 9) - 4));
      case 2:
        // A mantissa from 1 to 2 is scaled by 2^30 up to 2^119.
        return std::ldexp(std::uniform_real_distribution<float>(1.0f, 2.0f)(rng_),
                          int(pick_(rng_) % 90) + 30);
      case 3: {
        // 1e-40f is subnormal in single precision.
        const float specials[] = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, 1e-40f};
        return specials[pick_(rng_) % 6];
      }
      default:
        return std::uniform_real_distribution<float>(-8.0f, 8.0f)(rng_);
    }
  }
  void point(float p[3]) {
    for (int axis = 0; axis < 3; ++axis) p[axis] = coordinate();
  }
  FogTextureParams params() {
    FogTextureParams p = fogParamDefaults;
    std::uniform_real_distribution<float> unit(-0.5f, 1.5f);
    // A level below zero and levels far above the usual are both drawn.
    p.levelOfDetail = std::uniform_real_distribution<float>(-1.0f, 30.0f)(rng_);
    p.thickness = unit(rng_) * 2.0f;
    // A contrast of exactly 1 is drawn one time in four.
    p.contrast = pick_(rng_) % 4 == 0 ? 1.0f : unit(rng_) * 3.0f;
    p.minimumDensity = unit(rng_);
    p.maximumDensity = unit(rng_);
    p.driftSpeed = unit(rng_) * 10.0f;
    p.swirlSpeed = unit(rng_) * 400.0f;
    for (double &c : p.primaryColor) c = unit(rng_);
    return p;
  }
  double time() { return std::uniform_real_distribution<double>(-100.0, 1000.0)(rng_); }

 private:
  std::mt19937_64 rng_{29};
  std::uniform_int_distribution<uint32_t> pick_;
};

TEST(PlainTranscription, GivesTheReferenceBits) {
  Inputs inputs;
  Noise3Lattice reference;
  // Past the start-up point, which only the reference's cache remembers.
  const float somewhere[3] = {0.125f, 0.25f, 0.5f};
  reference.evaluate(somewhere);
  int mismatches = 0;
  // The loop gives up after ten mismatches, which keeps the failure output short.
  for (int i = 0; i < 20000 && mismatches < 10; ++i) {
    float point[3];
    inputs.point(point);
    double plainNoise[4];
    plainfog::noise(point, plainNoise);
    const NoiseResult referenceNoise = reference.refill(point);
    for (int j = 0; j < 4; ++j)
      if (!sameResult(plainNoise[j], referenceNoise[j]))
        ++mismatches, ADD_FAILURE() << "noise element " << j << " at point " << i;

    const FogTextureParams block = inputs.params();
    const double level = block.levelOfDetail;
    if (!sameResult(plainfog::fractalSum(point, level), fractalSum(reference, point, level)))
      ++mismatches, ADD_FAILURE() << "fractal sum at point " << i << " level " << level;

    const double time = inputs.time();
    TextureColor plain;
    TextureColor expected;
    // The reference shader takes its own copy of the block, so both paths see the same values.
    FogTextureParams referenceBlock = block;
    plainfog::shade(plain, block, point, time);
    shadeFogPointReference(expected, referenceBlock, point, time, reference);
    if (!sameResult(plain.red, expected.red) || !sameResult(plain.green, expected.green) ||
        !sameResult(plain.blue, expected.blue) ||
        !sameResult(plain.transparency, expected.transparency))
      ++mismatches, ADD_FAILURE() << "shading at point " << i << " time " << time;
  }
}

} // namespace
