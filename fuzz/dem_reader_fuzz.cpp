// Fuzzes the elevation-model reader through GDAL: the input is a file in
// GDAL's memory file system named as a GeoTIFF, read the way fogviewer reads
// a DEM. A raster it accepts is a grid of at least 2 x 2 samples within the
// vertex limit, with finite extents and every sample a hole or inside the
// elevation range; one it refuses says why, naming the file.
#include <cpl_vsi.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dem_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = "/vsimem/fuzz_dem.tif";
  VSILFILE *file = VSIFileFromMemBuffer(path.c_str(), const_cast<GByte *>(data),
                                        static_cast<vsi_l_offset>(size), FALSE);
  if (file == nullptr) return 0;
  VSIFCloseL(file);
  fogdem::DemGrid grid;
  std::string error;
  const bool read = fogdem::readDem({path, 1, fogdem::kLeastMaxVertices}, grid, error);
  VSIUnlink(path.c_str());
  if (!read) {
    if (error.rfind(path + ": ", 0) != 0) std::abort();
    return 0;
  }
  if (grid.columns < 2 || grid.rows < 2 ||
      int64_t{grid.columns} * grid.rows > fogdem::kLeastMaxVertices ||
      grid.heights.size() != size_t(grid.columns) * size_t(grid.rows))
    std::abort();
  if (!std::isfinite(grid.west) || !std::isfinite(grid.south) || !(grid.xSize >= 0.0) ||
      !(grid.ySize >= 0.0) || !std::isfinite(grid.xSize) || !std::isfinite(grid.ySize) ||
      !(grid.lower <= grid.upper))
    std::abort();
  // Averaging and bilinear blending stay within the values they blend, up
  // to rounding.
  const double slack = 1e-9 * (std::abs(grid.lower) + std::abs(grid.upper) + 1.0);
  for (const double h : grid.heights)
    if (!std::isnan(h) && (h < grid.lower - slack || h > grid.upper + slack)) std::abort();
  return 0;
}
