// scene_job.h - the steps the scene and the animation share: turning the
// material option into the host material's parameter text, and putting the
// host and the module in the state a render starts from.
#pragma once

#include <string>

#include "cad_world.h"
#include "commands.h"

namespace fogrender {

// The material of `options`: the checked lines of its file, named after the
// file, or the module's own default list when no file is given. False, after
// reporting the file and line on standard error, for a bad file.
bool loadFogMaterial(const TextureModule &module, const SceneOptions &options,
                     FogMaterial &material);

// Drops the module's cached instances (so the material's text is read
// afresh), installs the material and the camera's view in the host, sets
// the clock to `seconds` and settles the lattice cache with a sample of
// `kind`.
void prepareFogRender(const TextureModule &module, const FogMaterial &material,
                      const PixelCamera &camera, double seconds, SampleKind kind);

// Shades one sample of the fog material, of the kind the picture's samples
// are, at a point that is not a number.
// The module's one-point lattice cache starts with an all-zero answer for
// one point, which it gives only until anything else is evaluated; once a
// material has evaluated a point that is not a number the cache can no
// longer hold that start-up entry, so every pixel is shaded from its own
// point alone. Worker processes forked after this agree with one process to
// the bit, whatever part of the picture each takes first.
void settleLatticeCache(const TextureModule &module, SampleKind kind);

} // namespace fogrender
