// dem_grid.h - elevation models read through GDAL for the viewer's terrain:
// any raster GDAL opens (GeoTIFF, SRTM .hgt, ASCII grids, VRT mosaics, ...),
// one band of it, placed in metres with x east and y north, north up.
//
// Placement: a projected raster keeps its own coordinates, converted to
// metres when its unit is another (feet); a geographic raster (degrees) is
// resampled onto an azimuthal equidistant projection centred on it, so x and
// y are metres east and north of its centre; a rotated raster is resampled
// north up in its own coordinate system; a raster without a coordinate
// system is taken to be in metres, and one without georeferencing is placed
// one metre a cell with its south-west corner at (0, 0) and its first row to
// the north. Elevations are in metres: a band whose unit is feet is
// converted; a band with no unit is taken in the unit of a projected
// coordinate system, else in metres.
//
// Holes: cells marked no-data (by value or by the raster's mask) and
// non-finite values are NaN in the grid and take no part in the range.
//
// Size: a raster with more cells than the vertex limit is read at a lower
// resolution by GDAL (from its overviews where it has them, otherwise by
// averaging), so memory follows the limit and never the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fogdem {

// Vertices of a terrain mesh read from a raster, unless told otherwise.
constexpr int64_t kDefaultMaxVertices = 2'000'000;
// The fewest vertices a limit may allow (a 100 x 100 grid).
constexpr int64_t kLeastMaxVertices = 10'000;

struct DemRequest {
  std::string path;
  int band = 1;
  int64_t maxVertices = kDefaultMaxVertices;
};

// The samples of a placed raster at the centres of its (resampled) cells,
// rows from the north edge southward, each row from west to east.
struct DemGrid {
  int32_t columns = 0;
  int32_t rows = 0;
  double west = 0.0;           // x of the first column's samples, in metres
  double south = 0.0;          // y of the last row's samples, in metres
  double xSize = 0.0;          // from the first column's samples to the last column's
  double ySize = 0.0;          // from the last row's samples to the first row's
  double lower = 0.0;          // the smallest valid elevation, in metres
  double upper = 0.0;          // the largest valid elevation, in metres
  std::vector<double> heights; // metres; NaN where there is a hole
};

// Reads band `request.band` of the raster at `request.path` into `grid`.
// False, with a one-line reason naming the file in `error`, when the file
// is not a raster GDAL reads, is damaged, has no such band, has fewer than
// 2 x 2 cells, has no valid cell, or lies in a coordinate system that
// cannot be placed on a map (geocentric, say).
bool readDem(const DemRequest &request, DemGrid &grid, std::string &error);

} // namespace fogdem
