// The elevation-model reader: rasters made through GDAL's API, read back as
// placed grids (extents in metres, elevation range, the elevation at known
// cells, holes), large rasters read within the vertex limit, and bad input
// refused with one line naming the file.
#include <gdal_utils.h>
#include <geodesic.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "dem_grid.h"
#include "dem_rasters.h"
#include "temp_dir.h"

namespace {

using fogdem::DemGrid;
using fogdem::DemRequest;

// The 4 x 3 cells every placement case writes, first stored row first.
const std::vector<double> kCells = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

DemGrid read(const std::string &path, int band = 1,
             int64_t maxVertices = fogdem::kDefaultMaxVertices) {
  DemGrid grid;
  std::string error;
  EXPECT_TRUE(fogdem::readDem({path, band, maxVertices}, grid, error)) << error;
  return grid;
}

double at(const DemGrid &grid, int column, int row) {
  return grid.heights[static_cast<size_t>(row) * grid.columns + column];
}

long maxResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class DemReader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  TempDir dir;
};

TEST_F(DemReader, PlanarRastersArePlacedInMetresNorthUp) {
  constexpr double kUsFoot = 1200.0 / 3937.0;
  struct Case {
    const char *name;
    const char *crs;
    std::array<double, 6> gt;
    const char *unit;
    double metres;      // per unit of the coordinates
    double heightScale; // metres per unit of the elevations
    bool southUp;       // the first stored row is the southern one
  };
  const Case cases[] = {
      {"utm metres", "EPSG:32616", {500000, 30, 0, 4000000, 0, -30}, "", 1.0, 1.0, false},
      {"state plane US feet",
       "EPSG:2274",
       {1000000, 100, 0, 500000, 0, -100},
       "",
       kUsFoot,
       kUsFoot,
       false},
      {"feet with elevations in metres",
       "EPSG:2274",
       {1000000, 100, 0, 500000, 0, -100},
       "m",
       kUsFoot,
       1.0,
       false},
      {"metres with elevations in feet",
       "EPSG:32616",
       {500000, 30, 0, 4000000, 0, -30},
       "ft",
       1.0,
       0.3048,
       false},
      {"rows stored from the south",
       "EPSG:32616",
       {500000, 30, 0, 3999910, 0, 30},
       "",
       1.0,
       1.0,
       true},
      {"no coordinate system", "", {200, 5, 0, 300, 0, -5}, "", 1.0, 1.0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RasterSpec spec = raster(4, 3, kCells, c.gt, c.crs);
    spec.unit = c.unit;
    const std::string path = dir.file("planar.tif");
    ASSERT_TRUE(writeRaster(path, "GTiff", spec));
    const DemGrid grid = read(path);
    ASSERT_EQ(grid.columns, 4);
    ASSERT_EQ(grid.rows, 3);
    const double cell = std::abs(c.gt[1]) * c.metres;
    // Samples at the cell centres: three cells between the first and last column.
    EXPECT_NEAR(grid.xSize, 3 * cell, 1e-6);
    EXPECT_NEAR(grid.ySize, 2 * cell, 1e-6);
    EXPECT_NEAR(grid.west, (c.gt[0] + c.gt[1] / 2) * c.metres, 1e-6);
    const double southEdge = c.southUp ? c.gt[3] : c.gt[3] + 3 * c.gt[5];
    EXPECT_NEAR(grid.south, southEdge * c.metres + cell / 2, 1e-6);
    EXPECT_NEAR(grid.lower, 10 * c.heightScale, 1e-9);
    EXPECT_NEAR(grid.upper, 120 * c.heightScale, 1e-9);
    // The north-west sample is the first stored cell unless rows run from the south.
    EXPECT_NEAR(at(grid, 0, 0), (c.southUp ? 90 : 10) * c.heightScale, 1e-9);
    EXPECT_NEAR(at(grid, 3, 2), (c.southUp ? 40 : 120) * c.heightScale, 1e-9);
  }
}

TEST_F(DemReader, DegreesArePlacedOnALocalProjectionAtTheirGeodesicSize) {
  // 0.4 x 0.2 degrees at 60 N: about 22 km wide, not 0.4 units.
  constexpr int kSide = 200;
  std::vector<double> cells(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) cells[i] = 100.0 + (i % kSide);
  const RasterSpec spec =
      raster(kSide, kSide, cells, {10.0, 0.4 / kSide, 0, 60.1, 0, -0.2 / kSide}, "EPSG:4326");
  const std::string path = dir.file("degrees.tif");
  ASSERT_TRUE(writeRaster(path, "GTiff", spec));
  const DemGrid grid = read(path);

  geod_geodesic wgs84{};
  geod_init(&wgs84, 6378137.0, 1.0 / 298.257223563);
  double across = 0.0, along = 0.0;
  geod_inverse(&wgs84, 60.0, 10.0, 60.0, 10.4, &across, nullptr, nullptr);
  geod_inverse(&wgs84, 59.9, 10.2, 60.1, 10.2, &along, nullptr, nullptr);
  // The mesh runs between cell centres; add one cell for the edge-to-edge size.
  // The meridians converge, so the placed width (the widest, southern edge)
  // exceeds the middle's by about a quarter of a percent here: 1% tolerance.
  const double width = grid.xSize * grid.columns / (grid.columns - 1);
  const double height = grid.ySize * grid.rows / (grid.rows - 1);
  EXPECT_NEAR(width / across, 1.0, 0.01) << width << " m against " << across << " m";
  EXPECT_NEAR(height / along, 1.0, 0.01) << height << " m against " << along << " m";
  // Centred on the raster: x and y are metres east and north of its middle.
  EXPECT_NEAR(grid.west + grid.xSize / 2, 0.0, 0.01 * across);
  EXPECT_NEAR(grid.south + grid.ySize / 2, 0.0, 0.01 * along);
  EXPECT_NEAR(grid.lower, 100.0, 1.0);
  EXPECT_NEAR(grid.upper, 100.0 + kSide - 1, 1.0);
  // Elevations rise eastward, as the cells do, so east stays east.
  const int middle = grid.rows / 2;
  EXPECT_LT(at(grid, 5, middle), at(grid, grid.columns - 6, middle));
}

TEST_F(DemReader, NoDataAndNaNAreHolesOutsideTheRange) {
  const double nan = std::nan("");
  // At full size and averaged down (every sample then covers 4 cells): the
  // holes never pull an elevation towards -32768.
  for (const int64_t limit : {fogdem::kDefaultMaxVertices, fogdem::kLeastMaxVertices}) {
    SCOPED_TRACE(limit);
    constexpr int kSide = 200;
    std::vector<double> cells(kSide * kSide, 500.0);
    cells[0] = 100.0;
    for (int row = 50; row < 60; ++row)
      for (int column = 50; column < 60; ++column) cells[row * kSide + column] = -32768.0;
    cells[kSide * kSide - 1] = nan;
    RasterSpec spec = raster(kSide, kSide, cells, {0, 10, 0, 2000, 0, -10}, "EPSG:32616");
    spec.noData = -32768.0;
    ASSERT_TRUE(writeRaster(dir.file("holes.tif"), "GTiff", spec));
    const DemGrid grid = read(dir.file("holes.tif"), 1, limit);
    const int scale = kSide / grid.columns;
    EXPECT_EQ(grid.lower, limit == fogdem::kDefaultMaxVertices ? 100.0 : (100.0 + 3 * 500) / 4);
    EXPECT_EQ(grid.upper, 500.0);
    EXPECT_TRUE(std::isnan(at(grid, 55 / scale, 55 / scale)));
    EXPECT_TRUE(std::isnan(at(grid, 50 / scale, 59 / scale)));
    EXPECT_EQ(at(grid, 49 / scale, 55 / scale), 500.0);
    // A NaN that is not the no-data value leaves a hole where it lies,
    // averaged or not, and nothing else.
    EXPECT_TRUE(std::isnan(at(grid, grid.columns - 1, grid.rows - 1)));
    EXPECT_EQ(at(grid, grid.columns - 2, grid.rows - 1), 500.0);
  }
}

TEST_F(DemReader, AsciiGridsAndMosaicsRead) {
  // An ASCII grid (no coordinate system: taken as metres).
  RasterSpec grid = raster(4, 3, kCells, {1000, 25, 0, 2075, 0, -25});
  grid.noData = -9999;
  grid.values[5] = -9999;
  ASSERT_TRUE(writeRaster(dir.file("grid.asc"), "AAIGrid", grid));
  const DemGrid ascii = read(dir.file("grid.asc"));
  EXPECT_EQ(ascii.columns, 4);
  EXPECT_NEAR(ascii.west, 1012.5, 1e-9);
  EXPECT_NEAR(ascii.south, 2012.5, 1e-9);
  EXPECT_EQ(at(ascii, 2, 0), 30.0);
  EXPECT_TRUE(std::isnan(at(ascii, 1, 1)));

  // Two 4 x 3 tiles side by side, as one virtual mosaic.
  const RasterSpec west = raster(4, 3, kCells, {500000, 30, 0, 4000000, 0, -30}, "EPSG:32616");
  RasterSpec east = west;
  east.geoTransform = std::array<double, 6>{500120, 30, 0, 4000000, 0, -30};
  for (double &v : east.values) v += 1000;
  ASSERT_TRUE(writeRaster(dir.file("west.tif"), "GTiff", west));
  ASSERT_TRUE(writeRaster(dir.file("east.tif"), "GTiff", east));
  const std::string westPath = dir.file("west.tif"), eastPath = dir.file("east.tif");
  const char *tiles[] = {westPath.c_str(), eastPath.c_str()};
  GDALDatasetH vrt =
      GDALBuildVRT(dir.file("mosaic.vrt").c_str(), 2, nullptr, tiles, nullptr, nullptr);
  ASSERT_NE(vrt, nullptr);
  GDALClose(vrt);
  const DemGrid mosaic = read(dir.file("mosaic.vrt"));
  EXPECT_EQ(mosaic.columns, 8);
  EXPECT_EQ(mosaic.rows, 3);
  EXPECT_NEAR(mosaic.xSize, 7 * 30.0, 1e-6);
  EXPECT_EQ(at(mosaic, 3, 0), 40.0);
  EXPECT_EQ(at(mosaic, 4, 0), 1010.0);
  EXPECT_EQ(mosaic.upper, 1120.0);
}

TEST_F(DemReader, AHugeRasterIsReadWithinTheLimitAndBoundedMemory) {
  // A virtual raster of 100000 x 100000 cells over a 100 x 100 source.
  constexpr int kSide = 100;
  std::vector<double> cells(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) cells[i] = 200.0 + i % 700;
  ASSERT_TRUE(writeRaster(dir.file("small.tif"), "GTiff",
                          raster(kSide, kSide, cells, {0, 1, 0, 100, 0, -1})));
  const std::string vrt =
      R"(<VRTDataset rasterXSize="100000" rasterYSize="100000">
  <SRS>EPSG:32616</SRS>
  <GeoTransform>400000, 1, 0, 4100000, 0, -1</GeoTransform>
  <VRTRasterBand dataType="Float32" band="1">
    <SimpleSource>
      <SourceFilename relativeToVRT="1">small.tif</SourceFilename>
      <SourceBand>1</SourceBand>
      <SrcRect xOff="0" yOff="0" xSize="100" ySize="100"/>
      <DstRect xOff="0" yOff="0" xSize="100000" ySize="100000"/>
    </SimpleSource>
  </VRTRasterBand>
</VRTDataset>
)";
  dir.write("huge.vrt", vrt);
  const long before = maxResidentKilobytes();
  const DemGrid grid = read(dir.file("huge.vrt"));
  const long grownKb = maxResidentKilobytes() - before;
  EXPECT_LE(static_cast<int64_t>(grid.columns) * grid.rows, fogdem::kDefaultMaxVertices);
  EXPECT_GT(static_cast<int64_t>(grid.columns) * grid.rows, fogdem::kDefaultMaxVertices * 9 / 10);
  EXPECT_EQ(grid.columns, grid.rows);
  // Between the centres of the first and last samples: one sample short.
  EXPECT_NEAR(grid.xSize, 100000.0 - 100000.0 / grid.columns, 1.0);
  EXPECT_GE(grid.lower, 200.0);
  EXPECT_LE(grid.upper, 899.0);
  // The grid itself is 16 MB; the file's cells would be 40 GB.
  EXPECT_LT(grownKb, 400 * 1024) << grownKb << " kB";
}

TEST_F(DemReader, ALargeRasterIsReadFromItsOverviews) {
  // The cells are rewritten after the overview was built, which leaves the
  // overview as it was: a read at its size gives the overview's elevations.
  constexpr int kSide = 200;
  const std::string path = dir.file("overviews.tif");
  ASSERT_TRUE(writeRaster(path, "GTiff",
                          raster(kSide, kSide, std::vector<double>(kSide * kSide, 100.0),
                                 {0, 100, 0, 20000, 0, -100}, "EPSG:32616")));
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_Update);
  ASSERT_NE(dataset, nullptr);
  int level = 2;
  std::vector<double> cells(kSide * kSide, 900.0);
  const bool built =
      GDALBuildOverviews(dataset, "AVERAGE", 1, &level, 0, nullptr, nullptr, nullptr) == CE_None &&
      GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, 0, kSide, kSide, cells.data(), kSide,
                   kSide, GDT_Float64, 0, 0) == CE_None;
  GDALClose(dataset);
  ASSERT_TRUE(built);

  const DemGrid reduced = read(path, 1, fogdem::kLeastMaxVertices);
  EXPECT_EQ(reduced.columns, kSide / 2);
  EXPECT_EQ(reduced.upper, 100.0);
  EXPECT_EQ(read(path).upper, 900.0);
}

TEST_F(DemReader, BadRastersAreRefusedWithOneLineNamingTheFile) {
  dir.write("text.tif", "elevations: 1 2 3\n");
  const RasterSpec good = raster(4, 3, kCells, {0, 1, 0, 3, 0, -1}, "EPSG:32616");
  ASSERT_TRUE(writeRaster(dir.file("good.tif"), "GTiff", good));
  const std::string whole = TempDir::read(dir.file("good.tif"));
  dir.write("truncated.tif", whole.substr(0, whole.size() / 3));
  RasterSpec empty = good;
  empty.noData = -1;
  empty.values.assign(12, -1);
  ASSERT_TRUE(writeRaster(dir.file("empty.tif"), "GTiff", empty));
  ASSERT_TRUE(writeRaster(dir.file("single.tif"), "GTiff", raster(1, 1, {5}, {0, 1, 0, 1, 0, -1})));
  RasterSpec geocentric = good;
  geocentric.crs = "EPSG:4978";
  ASSERT_TRUE(writeRaster(dir.file("geocentric.tif"), "GTiff", geocentric));

  struct Case {
    const char *file;
    int band;
    const char *says;
  };
  const Case cases[] = {
      {"missing.tif", 1, "missing.tif: no such file"},
      {"text.tif", 1, "not a raster that GDAL reads"},
      {"truncated.tif", 1, "truncated.tif: "},
      {"good.tif", 2, "has no band 2 (it has 1 band)"},
      {"good.tif", 0, "has no band 0"},
      {"empty.tif", 1, "has no valid cell"},
      {"single.tif", 1, "at least 2 x 2 cells, this raster has 1 x 1"},
      {"geocentric.tif", 1, "geocentric, which cannot be placed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    DemGrid grid;
    std::string error;
    EXPECT_FALSE(fogdem::readDem({dir.file(c.file), c.band}, grid, error));
    EXPECT_EQ(error.rfind(dir.file(c.file) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(JacksboroModel, OpensWithItsRangeAndSize) {
  const std::string npz = "/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz";
  if (!std::filesystem::exists(npz)) GTEST_SKIP() << npz << " is not installed";
  const DemGrid grid = read(FOG_SOURCE_DIR "/examples/terrain/jacksboro_fault_dem.vrt");
  EXPECT_EQ(grid.lower, 236.0);
  EXPECT_EQ(grid.upper, 1076.0);
  EXPECT_NEAR(grid.xSize, 30000.0, 500.0);
  EXPECT_NEAR(grid.ySize, 32000.0, 500.0);
}

} // namespace
