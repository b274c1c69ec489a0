// plain_fog.h - the fog's shading transcribed plainly: the lattice noise,
// the fractal sum and the shading of one point written straight, scalar,
// with no lattice cache, no batching and no host calls.
//
// The yardstick the benchmarks hold the module to: what a careful first
// implementation of the arithmetic costs. It gives the module's results for
// every point except the lattice cache's start-up point, which it has no
// cache to remember (a NaN result may differ in sign and payload, as the
// compiler orders the operands).
#pragma once

#include "cad_host.h"
#include "fog_params.h"

namespace plainfog {

// All four elements of the noise at the point: the x, y, z slopes and the
// value.
void noise(const float point[3], double result[4]) noexcept;

// Element 0 summed over the octaves of levelOfDetail at doubling frequency.
double fractalSum(const float point[3], double levelOfDetail) noexcept;

// The colour and transparency of the point at `time` seconds with a copy of
// the block (clamped as the module clamps it).
void shade(TextureColor &color, FogTextureParams params, const float point[3],
           double time) noexcept;

} // namespace plainfog
