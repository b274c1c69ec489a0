// scene_job.cpp - material loading and render preparation.
#include "scene_job.h"

#include <cstdio>
#include <filesystem>
#include <limits>

#include "material_file.h"

namespace fogrender {

// patternScale is copied even when the file turns out bad; the name comes from the file's stem, so
// "fog/drifting_fog.txt" names the material "drifting_fog".
bool loadFogMaterial(const TextureModule &module, const SceneOptions &options,
                     FogMaterial &material) {
  material.patternScale = options.patternScale;
  if (options.materialFile.empty()) {
    material.name = "default fog";
    material.parameterLines = module.defaultParameters();
    return true;
  }
  MaterialFileError error;
  if (!readMaterialFile(options.materialFile, material.parameterLines, error)) {
    std::fprintf(stderr, "fogrender: bad material file: %s\n", error.describe().c_str());
    return false;
  }
  material.name = std::filesystem::path(options.materialFile).stem().string();
  return true;
}

void prepareFogRender(const TextureModule &module, const FogMaterial &material,
                      const PixelCamera &camera, double seconds, SampleKind kind) {
  // The settle step runs last so that the sample it shades sees the material, view and time
  // installed just before it.
  module.cleanup();
  installFogMaterial(material);
  installView(camera);
  setAnimationTime(seconds);
  settleLatticeCache(module, kind);
}

void settleLatticeCache(const TextureModule &module, SampleKind kind) {
  // The flags are those of the picture's own samples: the first sample of a
  // view decides what the module prepares for it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Value-initialised, so every field not set below is zero, whatever kind of sample is built.
  TextureSample sample{};
  sample.windowId = kSceneWindow;
  sample.materialId = kFogMaterialId;
  if (kind == SampleKind::ViewPoint) {
    sample.flags = SAMPLE_VIEW_POINT;
    sample.viewPoint[0] = sample.viewPoint[1] = sample.viewPoint[2] = nan;
  } else {
    sample.flags = SAMPLE_SCREEN_POINT | SAMPLE_PERSPECTIVE;
    sample.screenPoint[0] = sample.screenPoint[1] = sample.screenPoint[2] = nan;
    sample.screenW = nan;
  }
  // The texture coordinates are NaN as well, so no coordinate of this sample is a number the
  // picture's own samples could hit.
  sample.u = sample.v = nan;
  // The colour is discarded; the call is made only for the state it leaves in the module's cache.
  TextureColor unused{};
  module.shade(unused, sample);
}

} // namespace fogrender
