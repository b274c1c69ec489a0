// swatch_command.cpp - "fogrender swatch": the editor's sample object
// without a window.
#include <cstdio>

#include "editor_commands.h"
#include "editor_session.h"
#include "scene_job.h"
#include "swatch.h"

namespace fogrender {

// Renders the editor's swatch sample to a file without opening a window. It returns kExitFailed
// when the material cannot be loaded or no output path results, kExitInterrupted when the render
// is stopped, and otherwise whatever savePicture returns.
int runSwatch(const TextureModule &module, const GlobalOptions &global,
              const SwatchOptions &options) {
  SceneOptions scene;
  scene.materialFile = options.materialFile;
  scene.patternScale = kEditorPatternScale;
  FogMaterial material;
  if (!loadFogMaterial(module, scene, material)) return kExitFailed;
  const std::string path = outputPath(global, options.output, "swatch.png");
  // An empty path means outputPath gave no usable file, so nothing is rendered.
  if (path.empty()) return kExitFailed;

  prepareFogRender(module, material, swatchCamera(), options.time, SampleKind::ViewPoint);
  RgbImage image;
  // A false result from renderSwatch is reported as a Ctrl-C stop, and the picture is then never
  // saved.
  if (!renderSwatch(module, image)) {
    std::fprintf(stderr, "fogrender: swatch stopped by Ctrl-C; %s was not written\n", path.c_str());
    return kExitInterrupted;
  }
  return savePicture(path, image);
}

} // namespace fogrender
