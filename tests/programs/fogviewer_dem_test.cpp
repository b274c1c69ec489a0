// fogviewer on elevation models: TERRAIN DEM as a script gives it, seen in
// what the program draws and writes (holes drawn as holes, a new Mist layer
// taking its slab from the model's range, the session written back), and
// bad rasters stopping the script with one line naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dem_rasters.h"
#include "png_read.h"
#include "subprocess.h"
#include "temp_dir.h"

namespace {

class FogViewerDem : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }

  ProcessResult runScript(const std::string &text) {
    const std::string script = dir.write("dem.fvs", text);
    return runProcess({FOG_VIEWER_PROGRAM, "--no", "--out", dir.path().string(), script});
  }

  TempDir dir;
};

bool hazeLike(const std::array<uint8_t, 3> &p) {
  return p[2] > p[0] + 20 && p[2] > p[1];
}

TEST_F(FogViewerDem, HolesAreNotDrawnAndTheRangeLeavesThemOut) {
  // 40 x 40 cells of 30 m, a gentle slope from 300 to 417 m, with a 10 x 10
  // block of no-data in the middle and the value -32768 there.
  constexpr int kSide = 40;
  std::vector<double> cells(kSide * kSide);
  for (int row = 0; row < kSide; ++row)
    for (int column = 0; column < kSide; ++column)
      cells[row * kSide + column] =
          (row >= 15 && row < 25 && column >= 15 && column < 25) ? -32768.0 : 300.0 + 3 * column;
  RasterSpec spec = raster(kSide, kSide, cells, {500000, 30, 0, 4001200, 0, -30}, "EPSG:32616");
  spec.noData = -32768.0;
  ASSERT_TRUE(writeRaster(dir.file("holes.tif"), "GTiff", spec));

  // From the south, 45 degrees down onto the hole's middle: through the
  // hole the eye sees the haze of the sky below the horizon. A hole drawn
  // as a spike to -32768 would show its northern wall there instead.
  const ProcessResult run = runScript(
      "TERRAIN DEM \"holes.tif\" ;\n"
      "MENU \"New Mist Layer...\" \"new.fog\" ;\n"
      "SAVE 1 ;\n"
      "LAYERVISIBLE 1 0 ;\n"
      "VIEW 500600 4000200 760 0 -45 200 200 ;\n"
      "RENDER \"into.png\" ;\n"
      "WRITESESSION \"session.fvs\" ;\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const PngRgb picture = readPngRgb(dir.file("into.png"));
  ASSERT_TRUE(picture.ok());
  EXPECT_TRUE(hazeLike(picture.at(100, 100)));
  EXPECT_TRUE(hazeLike(picture.at(100, 80)));
  EXPECT_FALSE(hazeLike(picture.at(100, 190)));
  EXPECT_FALSE(hazeLike(picture.at(20, 100)));
  // The range is 300..417 m: the layer's slab starts at the lowest ground.
  const std::string fog = TempDir::read(dir.file("new.fog"));
  EXPECT_EQ(fog.substr(0, fog.find('\n', fog.find('\n') + 1) + 1), "300.000000\n358.500000\n");
  EXPECT_NE(TempDir::read(dir.file("session.fvs")).find("TERRAIN DEM \"holes.tif\" 1 1 ;\n"),
            std::string::npos);
}

TEST_F(FogViewerDem, ExaggerationScalesTheRangeAndIsWrittenBack) {
  ASSERT_TRUE(
      writeRaster(dir.file("slope.tif"), "GTiff",
                  raster(2, 2, {100, 200, 300, 400}, {0, 10, 0, 20, 0, -10}, "EPSG:32616")));
  const ProcessResult run = runScript(
      "TERRAIN DEM \"slope.tif\" 1 2.5 ;\n"
      "MENU \"New Mist Layer...\" \"new.fog\" ;\n"
      "SAVE 1 ;\n"
      "WRITESESSION \"session.fvs\" ;\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(TempDir::read(dir.file("new.fog")).substr(0, 11), "250.000000\n");
  const std::string session = TempDir::read(dir.file("session.fvs"));
  EXPECT_NE(session.find("TERRAIN DEM \"slope.tif\" 1 2.5 ;\n"), std::string::npos) << session;
}

// A script's text holds a backslash as itself, so the session names the
// model exactly as the script did, and replays.
TEST_F(FogViewerDem, AModelWhoseNameHasBackslashesIsWrittenBackAsItIs) {
  const std::string name = "back\\\\slash\\n.tif";
  ASSERT_TRUE(
      writeRaster(dir.file(name), "GTiff",
                  raster(2, 2, {100, 200, 300, 400}, {0, 10, 0, 20, 0, -10}, "EPSG:32616")));
  const std::string line = "TERRAIN DEM \"" + name + "\" 1 1 ;\n";
  const ProcessResult run = runScript(line + "WRITESESSION \"session.fvs\" ;\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string session = TempDir::read(dir.file("session.fvs"));
  EXPECT_NE(session.find(line), std::string::npos) << session;
  const ProcessResult replay = runProcess(
      {FOG_VIEWER_PROGRAM, "--no", "--out", dir.path().string(), dir.file("session.fvs")});
  EXPECT_EQ(replay.exitCode, 0) << replay.err;
}

TEST_F(FogViewerDem, BadRastersStopTheScriptWithOneLineNamingTheFile) {
  dir.write("words.tif", "not a raster\n");
  ASSERT_TRUE(writeRaster(dir.file("one.tif"), "GTiff",
                          raster(1, 1, {5}, {0, 1, 0, 1, 0, -1}, "EPSG:32616")));
  ASSERT_TRUE(writeRaster(dir.file("ok.tif"), "GTiff",
                          raster(2, 2, {1, 2, 3, 4}, {0, 1, 0, 2, 0, -1}, "EPSG:32616")));
  struct Case {
    const char *command;
    const char *says;
  };
  const Case cases[] = {
      {"TERRAIN DEM \"words.tif\" ;", "TERRAIN: words.tif: not a raster that GDAL reads"},
      {"TERRAIN DEM \"one.tif\" ;", "TERRAIN: one.tif: a terrain needs at least 2 x 2 cells"},
      {"TERRAIN DEM \"ok.tif\" 3 ;", "TERRAIN: ok.tif: has no band 3 (it has 1 band)"},
      {"TERRAIN DEM \"ok.tif\" 1 0 ;", "TERRAIN: the vertical exaggeration must be above 0"},
      {"TERRAIN DEM \"ok.tif\" 1.5 ;", "TERRAIN: expected a whole number for the band"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    const ProcessResult run = runScript(std::string(c.command) + "\nRENDER \"drawn.png\" ;\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("dem.fvs:1: " + std::string(c.says)), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("drawn.png")));
  }
}

TEST_F(FogViewerDem, ANewMistLayerOverTheJacksboroModelFillsItsValleys) {
  const std::string npz = "/usr/share/matplotlib/mpl-data/sample_data/jacksboro_fault_dem.npz";
  if (!std::filesystem::exists(npz)) GTEST_SKIP() << npz << " is not installed";
  const ProcessResult run = runScript("TERRAIN DEM \"" FOG_SOURCE_DIR
                                      "/examples/terrain/jacksboro_fault_dem.vrt\" ;\n"
                                      "MENU \"New Mist Layer...\" \"valley.fog\" ;\n"
                                      "SAVE 1 ;\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The slab runs from the lowest ground, 236 m, half way up to 1076 m.
  EXPECT_EQ(TempDir::read(dir.file("valley.fog")).substr(0, 22), "236.000000\n656.000000\n");
}

} // namespace
