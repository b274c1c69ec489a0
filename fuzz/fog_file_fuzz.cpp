// Fuzzes the fog-file reader through the plug-in's open: the input is the
// file. A file that opens must hold exactly what "%lf" reads from the first
// seven numbers; one that does not must give no layer; either way nothing
// leaks on the viewer's heap.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fog_file.h"
#include "fog_layer.h"
#include "fuzz_files.h"
#include "viewer_control.h"

namespace {

Scene *theScene() {
  static Scene *scene = viewerhost::createScene();
  return scene;
}

bool same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = writeFuzzFile("layer.fog", data, size);
  if (path.empty()) return 0;
  const std::size_t blocksBefore = viewerhost::heapLiveBlocks();
  char *arguments[] = {const_cast<char *>(path.c_str())};
  FeatureLayer *layer = fogvlLayerOpen(viewerhost::sceneHostLayer(theScene()), 0, 1, arguments);

  // The reference: the same seven reads with the C library.
  double expected[7];
  int read = 0;
  if (std::FILE *file = std::fopen(path.c_str(), "r")) {
    while (read < 7 && std::fscanf(file, "%lf", &expected[read]) == 1) ++read;
    std::fclose(file);
  }
  if ((layer != nullptr) != (read == 7)) std::abort();
  if (layer != nullptr) {
    const FogLayer &fog = *fogLayerOf(layer);
    const double got[7] = {fog.bottomElevation, fog.topElevation, fog.red, fog.green, fog.blue,
                           fog.density,         fog.planeCount};
    for (int i = 0; i < 7; ++i)
      if (!same(got[i], expected[i])) std::abort();
    if (fog.modified != 0) std::abort();
    layer->methods->close(layer);
  }
  viewerhost::clearErrorLog();
  if (viewerhost::heapLiveBlocks() != blocksBefore) std::abort();
  return 0;
}
