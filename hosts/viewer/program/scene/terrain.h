// terrain.h - the ground of the viewer's scene: a height field over a
// rectangle from (west, south) to (west + xSize, south + ySize), x east and
// y north, with its elevation range. It is the built-in procedural valley, a
// greyscale PNG height map (black the lower, white the upper elevation;
// both of these from (0, 0)), or an elevation model read through GDAL,
// placed in metres where the raster lies, with holes where it has no data.
// The scene reports the rectangle as its ground extents and the range as
// its elevation range.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fogviewer {

struct Terrain {
  enum class Source { Procedural, HeightMap, Dem };

  Source source = Source::Procedural;
  // The height map's or elevation model's file as the script named it;
  // empty for the procedural valley.
  std::string heightMapPath;
  int32_t band = 1;          // the elevation model's band
  double exaggeration = 1.0; // the elevation model's vertical exaggeration
  double west = 0.0;
  double south = 0.0;
  double xSize = 0.0;
  double ySize = 0.0;
  double lower = 0.0;
  double upper = 0.0;
  // Samples row by row from the north edge to the south edge, each row from
  // west to east; NaN where the ground has a hole (an elevation model's
  // no-data), which is not drawn.
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<double> heights;

  double height(int32_t column, int32_t row) const {
    return heights[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(column)];
  }
  bool hole(int32_t column, int32_t row) const { return std::isnan(height(column, row)); }
  double xOf(int32_t column) const { return west + xSize * column / (columns - 1); }
  double yOf(int32_t row) const { return south + ySize - ySize * row / (rows - 1); }
};

// The values a TERRAIN command gives; checked by checkTerrainSize.
struct TerrainSize {
  double xSize = 0.0;
  double ySize = 0.0;
  double lower = 0.0;
  double upper = 0.0;
};

// What is wrong with a ground size and elevation range, or nothing: both
// sizes must be above 0 and the lower elevation must not exceed the upper.
std::optional<std::string> checkTerrainSize(const TerrainSize &size);

// The built-in valley: hills around a winding valley whose floor lies at
// the lower elevation and whose highest point at the upper one.
Terrain proceduralTerrain(const TerrainSize &size);

// The built-in valley sampled `samples` x `samples` times (more for a finer
// mesh, as benchmarks compare).
Terrain proceduralTerrain(const TerrainSize &size, int32_t samples);

// The height field of a PNG file; nothing, with the reason in `error`, when
// the file cannot be read as a picture of at least 2 x 2 pixels.
std::optional<Terrain> heightMapTerrain(const std::string &path, const TerrainSize &size,
                                        std::string &error);

// The most vertical exaggeration an elevation model takes.
constexpr double kMaxExaggeration = 100.0;

// Band `band` of the raster at `path`, read through GDAL to at most
// `maxVertices` samples, its elevations multiplied by `exaggeration` (above
// 0, at most kMaxExaggeration), and so its elevation range too. Nothing, with
// a line naming the file and the reason in `error`, when the raster cannot
// be used (see dem_grid.h).
std::optional<Terrain> demTerrain(const std::string &path, int32_t band, double exaggeration,
                                  int64_t maxVertices, std::string &error);

} // namespace fogviewer
