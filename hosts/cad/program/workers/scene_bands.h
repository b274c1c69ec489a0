// scene_bands.h - the scene rendered in bands of rows by worker processes
// (worker_processes.h), the picture byte for byte the one a single process
// renders.
#pragma once

#include <cstdint>

#include "fog_render.h"

namespace fogrender {

// renderFogScene over `jobs` worker processes (1: in this process). Returns
// kExitOk with the picture in `image`, kExitInterrupted when Ctrl-C stopped
// it, kExitFailed (after saying why) when a worker failed. `bar`, when
// given, is moved on by the pixels done in every worker; only this process
// draws it.
int renderFogSceneInBands(const TextureModule &module, const Scene &scene,
                          const PixelCamera &camera, SampleKind kind, int32_t jobs, RgbImage &image,
                          fogio::ProgressBar *bar = nullptr);

} // namespace fogrender
