// scene_command.cpp - "fogrender scene": one picture of the scene with the fog
// material on every surface, at one time of the animation clock.
#include <cstdio>

#include "commands.h"
#include "scene_bands.h"
#include "scene_job.h"

namespace fogrender {

// Each step can end the command early with its status: a material file that does not load, an
// empty output path, or a render that does not finish, and nothing is written in any of those
// cases.
int runScene(const TextureModule &module, const GlobalOptions &global,
             const SceneOptions &options) {
  FogMaterial material;
  if (!loadFogMaterial(module, options, material)) return kExitFailed;
  const std::string path = outputPath(global, options.output, "scene_fog.png");
  if (path.empty()) return kExitFailed;

  const PixelCamera camera(options.camera, options.width, options.height);
  // The host and module are put in their starting state before any pixel is rendered, because the
  // render reads the material, view and clock installed here.
  prepareFogRender(module, material, camera, options.time, options.sampleKind);
  std::printf("rendering the scene with %s, %dx%d pixels, at %g s\n", material.name.c_str(),
              options.width, options.height, options.time);
  std::fflush(stdout);
  RgbImage image;
  int status = kExitOk;
  {
    // The bar lives only in this block, so it is destroyed before the interrupt message below and
    // before the picture is saved.
    fogio::ProgressBar bar("scene", int64_t(options.width) * options.height, "pixels");
    status = renderFogSceneInBands(module, Scene::standard(), camera, options.sampleKind,
                                   options.jobs, image, &bar);
  }
  if (status == kExitInterrupted)
    std::fprintf(stderr, "fogrender: scene stopped by Ctrl-C; %s was not written\n", path.c_str());
  // Only a render that returns kExitOk reaches savePicture; every other status, Ctrl-C included,
  // goes back to the caller unchanged.
  if (status != kExitOk) return status;
  return savePicture(path, image);
}

} // namespace fogrender
