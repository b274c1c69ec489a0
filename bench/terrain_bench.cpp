// Speed of elevation models in the viewer: opening the real model (the
// Jacksboro fault area, when python-matplotlib-data is installed) and
// drawing its first frame, and the frame time of a 2-million-vertex model
// with no-data holes against the built-in valley sampled to the same vertex
// count, drawn in turns so that a busy machine slows both alike; the ratio
// is the median of the turns' ratios.
#include <cpl_vsi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dem_rasters.h"
#include "scene_renderer.h"
#include "terrain.h"
#include "view.h"
#include "viewer_control.h"

namespace {

constexpr int kRuns = 7;
constexpr int kSide = 1414; // 1414 x 1414: just under 2 million vertices
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const char kJacksboro[] = FOG_SOURCE_DIR "/examples/terrain/jacksboro_fault_dem.vrt";
const char kJacksboroData[] = "/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz";

double secondsOf(const std::function<void()> &pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Draws `terrain` from its default view into a scene set up for it.
bool draw(fogviewer::SceneRenderer &renderer, Scene *scene, const fogviewer::Terrain &terrain) {
  viewerhost::setElevationRange(scene, terrain.lower, terrain.upper);
  viewerhost::setGroundExtents(scene, terrain.west, terrain.west + terrain.xSize, terrain.south,
                               terrain.south + terrain.ySize);
  viewerhost::setOriginOffset(scene, -(terrain.west + terrain.xSize / 2),
                              -(terrain.south + terrain.ySize / 2), -terrain.lower);
  fogviewer::View view = fogviewer::defaultView(terrain);
  view.width = kWidth;
  view.height = kHeight;
  viewerhost::setWindowSize(scene, kWidth, kHeight);
  viewergl::RgbImage image;
  std::string error;
  if (!renderer.render(terrain, view, scene, image, error)) {
    std::fprintf(stderr, "terrain_bench: %s\n", error.c_str());
    return false;
  }
  return true;
}

// A ridged landscape of kSide x kSide cells of 20 m with a few no-data
// holes, as a GeoTIFF in GDAL's memory files.
std::string holedModel() {
  std::vector<double> cells(static_cast<size_t>(kSide) * kSide);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const double u = column / double(kSide), v = row / double(kSide);
      cells[size_t(row) * kSide + column] =
          500 + 200 * std::sin(9 * u + 2 * v) * std::cos(7 * v) + 80 * std::sin(31 * u * v);
    }
  }
  for (int hole = 0; hole < 40; ++hole)
    for (int i = 0; i < 400; ++i)
      cells[size_t(hole * 35 + i / 20) * kSide + hole * 33 + i % 20] = -9999;
  RasterSpec spec = raster(kSide, kSide, cells, {600000, 20, 0, 4000000, 0, -20}, "EPSG:32617");
  spec.noData = -9999;
  const std::string path = "/vsimem/terrain_bench.tif";
  return writeRaster(path, "GTiff", spec) ? path : std::string();
}

} // namespace

int main() {
  Scene *scene = viewerhost::createScene();
  if (scene == nullptr) return 1;
  std::string error;

  if (std::filesystem::exists(kJacksboroData)) {
    // Each run as a session's first frame: the model opened, a new GL
    // context made, the frame drawn.
    std::vector<double> opening, firstFrames;
    for (int run = 0; run < kRuns; ++run) {
      std::optional<fogviewer::Terrain> terrain;
      opening.push_back(secondsOf(
          [&] { terrain = fogviewer::demTerrain(kJacksboro, 1, 1.0, 2'000'000, error); }));
      if (!terrain) {
        std::fprintf(stderr, "terrain_bench: %s\n", error.c_str());
        return 1;
      }
      fogviewer::SceneRenderer renderer;
      bool drawn = false;
      firstFrames.push_back(secondsOf([&] { drawn = draw(renderer, scene, *terrain); }));
      if (!drawn) return 1;
    }
    std::printf(
        "the Jacksboro model: opened in %.0f ms, its first %dx%d frame (with a new GL "
        "context) in %.0f ms (medians of %d)\n",
        1000 * median(opening), kWidth, kHeight, 1000 * median(firstFrames), kRuns);
  } else {
    std::printf("the Jacksboro model is not installed (%s): not timed\n", kJacksboroData);
  }

  const std::string path = holedModel();
  const auto model = fogviewer::demTerrain(path, 1, 1.0, 2'000'000, error);
  if (!model) {
    std::fprintf(stderr, "terrain_bench: %s\n", error.c_str());
    return 1;
  }
  const fogviewer::Terrain valley = fogviewer::proceduralTerrain({28260, 28260, 100, 900}, kSide);
  fogviewer::SceneRenderer renderer;
  if (!draw(renderer, scene, *model) || !draw(renderer, scene, valley)) return 1;
  std::vector<double> modelTimes, valleyTimes, ratios;
  for (int run = 0; run < kRuns; ++run) {
    const double m = secondsOf([&] { draw(renderer, scene, *model); });
    const double v = secondsOf([&] { draw(renderer, scene, valley); });
    modelTimes.push_back(m);
    valleyTimes.push_back(v);
    ratios.push_back(m / v);
  }
  std::printf(
      "one %dx%d frame of %d x %d vertices: built-in valley %.0f ms, elevation model with "
      "holes %.0f ms, ratio %.2f (median of %d)\n",
      kWidth, kHeight, kSide, kSide, 1000 * median(valleyTimes), 1000 * median(modelTimes),
      median(ratios), kRuns);
  VSIUnlink(path.c_str());
  viewerhost::destroyScene(scene);
  return 0;
}
