// parameter_text.h - the fog parameters as host text: the module's one-time
// set-up, the default parameter list it publishes, and the parser of a
// material's parameter text.
//
// The host keeps a material's parameters as a string list attached as user
// data to one of its maps, one member per parameter: the name, one white-space
// character and the value text (parameter_values.h gives the forms). The
// module publishes a list of the same form holding its defaults through the
// exported `dlmTextureParameters`. None of this runs per shading point; all
// of it writes module-wide state and runs on the host's calling thread.
#pragma once

#include <cstdint>

#include "cad_host.h"
#include "exports.h"
#include "fog_params.h"

// Records the module description from its twelve values (fog_params.h),
// then builds the default parameter list when dialogMode is 0. The first
// dlmTextureCleanup calls it once.
void textureModule_setUp(uint32_t paramBlockSize, const FogTextureParams *defaultParams,
                         const FogTextureParams *activeParams, const double *scaleZParam,
                         const double *offsetZParam, const int32_t *relativeCoordsParam,
                         int32_t defaultImageWidth, int32_t defaultImageHeight,
                         double previewExtentU, double previewExtentV, int32_t dialogMode,
                         const char *textureName) noexcept;

// Creates the default parameter list (twelve members, in table order) and
// publishes it in the exported dlmTextureParameters (exports.h); resets the active block to the
// defaults on the way. Does nothing when a list is already published. A
// member the host refuses to append is left out; the others still are.
void buildDefaultParameterList() noexcept;

// Resets the active block to the defaults and overlays the parameter text of
// the material's map 1 (secondMap 0) or map 2 (secondMap 1). The front-most
// member naming a parameter wins. Matching lower-cases the compared leading
// letters of the members in the host's own text; value texts are untouched.
void parseMaterialParameters(XelMaterial *material, int32_t secondMap) noexcept;
