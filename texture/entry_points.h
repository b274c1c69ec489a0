// entry_points.h - the lifecycle behind the texture module's exports
// (exports.h): the one-time set-up that the first dlmTextureCleanup runs.
#pragma once

#include <cstdint>

#include "exports.h"
#include "fog_params.h"

// The frame of dlmTextureProcedure up to the shading: finds the sample's
// instance (null when none can serve it), binds its clock late if it waits
// for one, and gives the time and the pattern-space point to shade.
FogTextureParams *textureSample_prepare(const TextureSample *sample, float point[3], double *time);

// Runs the one-time set-up unless it has run; a later dialogMode has no
// effect. Used by the exports that need the module description.
void textureModule_ensureSetUp(int32_t dialogMode);
