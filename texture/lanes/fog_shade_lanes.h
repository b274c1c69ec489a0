// fog_shade_lanes.h - the whole shading of many points that share one block
// and one time, one point per SIMD lane, with the instruction set chosen when
// the module runs (noise3_lanes.h).
//
// The lanes take a vector of points through both fractal sums, the moved
// point between them and the colour after them, all in registers: the
// octaves of each point one after another, the points side by side, so that
// no point's chain of dependent steps holds the others up. The arithmetic is
// the scalar shading's, operation for operation: the same double and single
// operations in the same order, no fused multiply-add, the same roundings.
// Like the noise kernels they know nothing of the module's one-point cache,
// nor of the parameter block: the caller works out the numbers below once
// per block and time. What they keep from one call to the next are the
// hashes of the last lattice cell of each octave, a function of the cell
// alone, which change no answer.
#pragma once

#include <cstdint>

// What the lanes need of one clamped block at one time.
struct FogLaneShading {
  // The fractal plan of the level of detail; at most 25 evaluations.
  int32_t octaves;
  int32_t evaluations;
  double fraction;
  double driftTime; // drift speed times the time, in double
  float swirlY;     // the swirl's cosine term, single precision
  double swirlZ;    // the swirl's sine term
  double thickness;
  double contrast; // exactly 1: the power is skipped
  double minimumDensity;
  double densityRange; // maximum density less the minimum, in double
  double primaryColor[3];
};

// The points, one array per coordinate.
struct FogLanePoints {
  const float *x;
  const float *y;
  const float *z;
};

// The colours, one array per component; and the moved point of the last
// point shaded (where its second sum starts).
struct FogLaneColors {
  float *red;
  float *green;
  float *blue;
  float *transparency;
  float lastMoved[3];
};

// Fills colors' arrays for points 0 .. count - 1 (count > 0) at the active
// level, with each point's noise computed afresh.
void fogShadeLanes(const FogLaneShading &shading, const FogLanePoints &points, int count,
                   FogLaneColors &colors) noexcept;

// The same at a given level; the level must be available.
void fogShadeLanesBaseline(const FogLaneShading &shading, const FogLanePoints &points, int count,
                           FogLaneColors &colors) noexcept;
void fogShadeLanesAvx2(const FogLaneShading &shading, const FogLanePoints &points, int count,
                       FogLaneColors &colors) noexcept;
void fogShadeLanesAvx512(const FogLaneShading &shading, const FogLanePoints &points, int count,
                         FogLaneColors &colors) noexcept;
