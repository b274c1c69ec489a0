// fog_shading_reference.h - the fog's shading written plainly, and the
// module's batched shading fed from plain copies of blocks: what the tests
// and benchmarks compare the module's paths with. Not part of the shipped
// module.
#pragma once

#include "cad_host.h"
#include "fog_params.h"
#include "fog_shading.h"
#include "noise3_reference.h"

// shadeFogPoint written plainly, through `lattice` instead of the module's
// cache.
void shadeFogPointReference(TextureColor &color, FogTextureParams &params, const float point[3],
                            double time, Noise3Lattice &lattice) noexcept;

// One point of a batch: a copy of the block to shade with, the point and
// the time.
struct FogShadeJob {
  FogTextureParams params;
  float point[3];
  double time;
};

// Fills colors[i] for jobs[i], i < count (at most FOG_SHADE_BATCH_MAX),
// through the module's shadeFogItems, and leaves the module's lattice cache,
// exactly as shadeFogPoint on each job in turn would (the clamps apply to
// the jobs' own copies).
void shadeFogBatch(const FogShadeJob *jobs, TextureColor *colors, int count) noexcept;
