// fog_shading.h - one shading point of the fog: pattern-space point, time and
// parameter block in, colour and transparency out.
//
// A first fractal sum displaces the point, the time drifts it along x and
// swirls it on a small ellipse in the y-z plane, and a second fractal sum
// there gives the fog's local amount. Thickness and contrast shape that into
// a density between the block's minimum and maximum; the colour is the fog
// colour weighted by the density. Runs for every shading point: it allocates
// nothing, and it shares the module-wide noise lattice, so it must not run on
// two threads at once.
//
// The same arithmetic written plainly over a lattice of its own, which the
// module's paths must match bit for bit, is not part of the module:
// reference/fog_shading_reference.h.
#pragma once

#include <bit>
#include <cstdint>

#include "cad_host.h"
#include "fog_params.h"
#include "fog_shade_lanes.h"
#include "fog_shading_steps.h"

// Cuts levelOfDetail above 24 to 24 and a negative or not-a-number thickness
// or contrast to 0, in the block itself.
void clampFogParams(FogTextureParams &params) noexcept;

// Fills all four fields of `color` for the point (x, y, z) at `time` seconds.
// The clamps of clampFogParams are written back into `params`; no other field
// of the block is changed. Density and outputs are not clamped: parameters
// outside their nominal ranges give outputs outside 0..255.
void shadeFogPoint(TextureColor &color, FogTextureParams &params, const float point[3],
                   double time) noexcept;

inline constexpr int FOG_SHADE_BATCH_MAX = 32;

// One point of a batch whose block lives elsewhere: already clamped, and left
// alone while the batch shades. Points that share a block share its address,
// which spares working out what depends on the block alone once per point.
struct FogShadeItem {
  const FogTextureParams *params;
  float point[3];
  double time;
};

// Fills colors[i] for items[i], i < count (at most FOG_SHADE_BATCH_MAX), and
// leaves the module's lattice cache, exactly as shadeFogPoint on each item in
// turn would.
void shadeFogItems(const FogShadeItem *items, TextureColor *colors, int count) noexcept;

// The same for `count` points (any number) that share one clamped block and
// one time, given and filled one array per coordinate and per component;
// colors.lastMoved is left undefined.
void shadeFogRun(const FogTextureParams &params, double time, const FogLanePoints &points,
                 int count, FogLaneColors &colors) noexcept;
