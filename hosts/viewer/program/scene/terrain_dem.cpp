// terrain_dem.cpp - an elevation model as the scene's terrain: the grid the
// GDAL reader placed, its elevations and range exaggerated as the scene
// shows them.
#include "dem_grid.h"
#include "terrain.h"

namespace fogviewer {

std::optional<Terrain> demTerrain(const std::string &path, int32_t band, double exaggeration,
                                  int64_t maxVertices, std::string &error) {
  fogdem::DemGrid grid;
  if (!fogdem::readDem({path, band, maxVertices}, grid, error)) return std::nullopt;
  Terrain terrain;
  terrain.source = Terrain::Source::Dem;
  terrain.heightMapPath = path;
  terrain.band = band;
  terrain.exaggeration = exaggeration;
  terrain.west = grid.west;
  terrain.south = grid.south;
  terrain.xSize = grid.xSize;
  terrain.ySize = grid.ySize;
  terrain.lower = grid.lower * exaggeration;
  terrain.upper = grid.upper * exaggeration;
  terrain.columns = grid.columns;
  terrain.rows = grid.rows;
  terrain.heights = std::move(grid.heights);
  for (double &h : terrain.heights) h *= exaggeration;
  return terrain;
}

} // namespace fogviewer
