// fogrender end to end: the built program is run on small materials and the
// files it writes are read back (picture sizes, probed pixels, what is left
// behind when a preview is stopped, how a bad material file is reported).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "png_read.h"
#include "subprocess.h"
#include "temp_dir.h"
#include "webp_read.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using Pixel = std::array<uint8_t, 3>;

constexpr int kExitInterrupted = 130;

// Fog of one density everywhere: the picture then follows from the
// compositing rule alone, whatever the noise does.
std::string evenFog(const char *density, const char *colour) {
  return std::string("fog_minimum_density ") + density + "\nfog_maximum_density " + density +
         "\nfog_primary_color " + colour + "\n";
}

class FogrenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Runs fogrender with its output folder in the test's folder.
  ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), {FOG_RENDER_PROGRAM, "--out", dir_.path().string()});
    return runProcess(args);
  }

  // Renders the scene with the material text at a small size; the picture.
  PngRgb scene(const std::string &materialText, const std::string &name,
               std::vector<std::string> extra = {}) const {
    const std::string material = dir_.write(name + ".txt", materialText);
    std::vector<std::string> args = {"scene", "-m", material,           "--size",
                                     "64x48", "-o", file(name + ".png")};
    args.insert(args.end(), extra.begin(), extra.end());
    const ProcessResult result = run(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return readPngRgb(file(name + ".png"));
  }

  std::string file(const std::string &name) const { return dir_.file(name); }
  bool exists(const std::string &name) const { return fs::exists(dir_.path() / name); }

  // The temporaries of unfinished writes (".<name>.<random>.tmp") anywhere
  // in the folder.
  std::vector<std::string> temporaries() const {
    std::vector<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(dir_.path()))
      if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    return found;
  }

  TempDir dir_;
};

TEST_F(FogrenderTest, ParamsPrintsTheModuleDefaultListWhichReadsBackAsAMaterial) {
  const ProcessResult printed = run({"params"});
  ASSERT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_EQ(printed.out,
            "fog_relative_coords 1\n"
            "fog_pattern_scale_z 1.000000\n"
            "fog_pattern_offset_z 0.000000\n"
            "fog_primary_color_name Fog Color\n"
            "fog_primary_color 1.000000 0.900000 0.800000\n"
            "fog_minimum_density 0.100000\n"
            "fog_maximum_density 1.000000\n"
            "fog_drift_speed 0.300000\n"
            "fog_swirl_speed 90.000000\n"
            "fog_thickness 1.000000\n"
            "fog_contrast 1.000000\n"
            "fog_level_of_detail 3.000000\n");

  const ProcessResult written = run({"params", "-o", file("defaults.txt")});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(TempDir::read(file("defaults.txt")), printed.out);

  // The list as a material file renders exactly as the built-in defaults do.
  const PngRgb fromFile = scene(printed.out, "from_file");
  ASSERT_EQ(run({"scene", "--size", "64x48", "-o", file("builtin.png")}).exitCode, 0);
  const PngRgb builtIn = readPngRgb(file("builtin.png"));
  ASSERT_TRUE(fromFile.ok());
  EXPECT_EQ(fromFile.pixels, builtIn.pixels);
}

TEST_F(FogrenderTest, PreviewIsTheDefaultFogFromTheOriginAtTheRequestedSize) {
  const ProcessResult result = run({"preview", "--size", "40x30", "-o", file("p.png")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const PngRgb preview = readPngRgb(file("p.png"));
  ASSERT_EQ(preview.width, 40);
  ASSERT_EQ(preview.height, 30);
  // u = v = 0 is the pattern's origin at time 0: the texture gives
  // (123.20..., 110.88..., 98.56...) there, cut to bytes.
  EXPECT_EQ(preview.at(0, 0), (Pixel{123, 110, 98}));
  // The module's planar rows come out as whole pixels: no pixel of the first
  // row carries another pixel's red as its green.
  int differing = 0;
  for (int32_t x = 1; x < preview.width; ++x) differing += preview.at(x, 0) != preview.at(0, 0);
  EXPECT_GT(differing, 0);
  for (int32_t x = 0; x < preview.width; ++x) {
    const Pixel p = preview.at(x, 0);
    EXPECT_GE(p[0], p[1]) << "x " << x; // the default fog colour is warm: red >= green >= blue
    EXPECT_GE(p[1], p[2]) << "x " << x;
  }

  ASSERT_EQ(run({"preview", "-o", file("default.png")}).exitCode, 0);
  const PngRgb preferred = readPngRgb(file("default.png"));
  EXPECT_EQ(preferred.width, 256);
  EXPECT_EQ(preferred.height, 256);
}

TEST_F(FogrenderTest, AStoppedPreviewWritesNothingAndSaysSo) {
  struct Case {
    const char *abortAfter;
    bool completes;
  };
  // 40 x 30 = 1200 pixels; the stop is tested before each pixel only.
  for (const Case &c : {Case{"0", false}, Case{"1199", false}, Case{"1200", true}}) {
    SCOPED_TRACE(c.abortAfter);
    const std::string name = std::string("stop_") + c.abortAfter + ".png";
    const ProcessResult result =
        run({"preview", "--size", "40x30", "--abort-after", c.abortAfter, "-o", file(name)});
    if (c.completes) {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_TRUE(readPngRgb(file(name)).ok());
      continue;
    }
    EXPECT_EQ(result.exitCode, kExitInterrupted);
    EXPECT_NE(result.err.find("0x8000"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("stopped at pixel " + std::string(c.abortAfter) + " of 1200"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(exists(name));
  }
  EXPECT_TRUE(temporaries().empty());

  // A picture from an earlier run is not replaced by a stopped one.
  dir_.write("kept.png", "earlier picture");
  EXPECT_EQ(run({"preview", "--abort-after", "10", "-o", file("kept.png")}).exitCode,
            kExitInterrupted);
  EXPECT_EQ(TempDir::read(file("kept.png")), "earlier picture");
}

TEST_F(FogrenderTest, CtrlCStopsALongPreviewCleanly) {
  // Far more pixels than can be drawn before the signal arrives.
  Subprocess child({FOG_RENDER_PROGRAM, "--out", dir_.path().string(), "preview", "--size",
                    "4096x4096", "-o", file("big.png")});
  ASSERT_TRUE(child.started());
  // The program announces the picture only once Ctrl-C is caught.
  ASSERT_TRUE(child.waitForStdout("rendering the texture preview"));
  child.sendSignal(SIGINT);
  const ProcessResult result = child.finish();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, kExitInterrupted) << result.err;
  EXPECT_NE(result.err.find("result 0x8000"), std::string::npos) << result.err;
  EXPECT_FALSE(exists("big.png"));
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(FogrenderTest, FogIsLaidOverTheSurfacesByItsTransparency) {
  const PngRgb clear = scene(evenFog("0", "1 1 1"), "clear");
  const PngRgb half = scene(evenFog("0.5", "0 0 0"), "half");
  const PngRgb opaque = scene(evenFog("1", "1 0.5 0"), "opaque");
  ASSERT_TRUE(clear.ok() && half.ok() && opaque.ok());
  ASSERT_EQ(clear.width, 64);
  ASSERT_EQ(clear.height, 48);

  // Opaque fog replaces every surface with its colour; the sky (no surface,
  // no sample) stays as it is. The camera looks down at the ground from
  // under the sky, so the bottom row is all surface and the top row all sky.
  const Pixel fogColour{255, 127, 0};
  int surfacePixels = 0;
  for (int32_t y = 0; y < clear.height; ++y) {
    for (int32_t x = 0; x < clear.width; ++x) {
      const bool surface = opaque.at(x, y) == fogColour;
      if (y == clear.height - 1) {
        EXPECT_TRUE(surface) << x;
      }
      if (y == 0) {
        EXPECT_FALSE(surface) << x;
      }
      if (!surface) {
        EXPECT_EQ(clear.at(x, y), opaque.at(x, y)) << x << "," << y;
        EXPECT_EQ(half.at(x, y), opaque.at(x, y)) << x << "," << y;
        continue;
      }
      ++surfacePixels;
      // Black fog of density 0.5 lets half of the surface through.
      const Pixel c = clear.at(x, y);
      EXPECT_EQ(half.at(x, y), (Pixel{uint8_t(c[0] / 2), uint8_t(c[1] / 2), uint8_t(c[2] / 2)}))
          << x << "," << y;
    }
  }
  EXPECT_GT(surfacePixels, clear.width * clear.height / 2);
}

TEST_F(FogrenderTest, ScreenPointsWithThePerspectiveMatrixShadeTheSamePointsAsViewPoints) {
  const std::string valley = TempDir::read(FOG_SOURCE_DIR "/examples/materials/valley_fog.txt");
  ASSERT_FALSE(valley.empty());
  const PngRgb viewPoints = scene(valley, "view");
  const PngRgb screenPoints = scene(valley, "screen", {"--screen-points"});
  const PngRgb clear = scene(evenFog("0", "1 1 1"), "clear");
  ASSERT_TRUE(viewPoints.ok() && screenPoints.ok() && clear.ok());

  int fogged = 0;
  int largest = 0;
  for (size_t i = 0; i < viewPoints.pixels.size(); ++i) {
    fogged += viewPoints.pixels[i] != clear.pixels[i];
    largest = std::max(largest, std::abs(int(viewPoints.pixels[i]) - int(screenPoints.pixels[i])));
  }
  // The fog varies over the picture, and both ways to a point agree up to
  // single-precision rounding of the sample's coordinates.
  EXPECT_GT(fogged, int(viewPoints.pixels.size()) / 4);
  EXPECT_LE(largest, 2);
}

TEST_F(FogrenderTest, AnimationFramesFollowTheHostClock) {
  const std::string drifting = dir_.write(
      "drifting.txt", TempDir::read(FOG_SOURCE_DIR "/examples/materials/drifting_fog.txt"));
  const ProcessResult result =
      run({"animate", "-m", drifting, "--size", "40x30", "--frames", "3", "--step", "0.25",
           "--columns", "2", "--frames-dir", file("frames"), "--sheet", file("sheet.png"),
           "--movie", file("movie.webp")});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  std::vector<PngRgb> frames;
  for (const char *name : {"frame_00.png", "frame_01.png", "frame_02.png"}) {
    frames.push_back(readPngRgb(file(std::string("frames/") + name)));
    ASSERT_EQ(frames.back().width, 40) << name;
    ASSERT_EQ(frames.back().height, 30) << name;
  }
  // Frame i is the scene with the clock at i x 0.25 s, and the fog moves.
  struct Moment {
    const char *time;
    size_t frame;
  };
  for (const Moment &m : {Moment{"0", 0}, Moment{"0.5", 2}}) {
    const std::string name = std::string("at_") + m.time + ".png";
    ASSERT_EQ(run({"scene", "-m", drifting, "--size", "40x30", "--time", m.time, "-o", file(name)})
                  .exitCode,
              0);
    EXPECT_EQ(readPngRgb(file(name)).pixels, frames[m.frame].pixels) << m.time;
  }
  EXPECT_NE(frames[0].pixels, frames[1].pixels);
  EXPECT_NE(frames[1].pixels, frames[2].pixels);

  // Two frames to a row, 2-pixel gaps: 2 x 40 + 3 x 2 by 2 x 30 + 3 x 2.
  const PngRgb sheet = readPngRgb(file("sheet.png"));
  ASSERT_EQ(sheet.width, 86);
  ASSERT_EQ(sheet.height, 66);
  const int32_t origins[3][2] = {{2, 2}, {44, 2}, {2, 34}};
  for (int i = 0; i < 3; ++i)
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(sheet.at(origins[i][0] + x, origins[i][1] + y), frames[size_t(i)].at(x, y))
            << "frame " << i << " at " << x << "," << y;

  // The animated image holds the same frames exactly, each shown for the
  // clock's step, looping.
  EXPECT_NE(result.out.find("wrote " + file("movie.webp")), std::string::npos) << result.out;
  const WebpRead movie = readWebpAnimation(TempDir::read(file("movie.webp")));
  ASSERT_TRUE(movie.ok());
  EXPECT_EQ(movie.width, 40);
  EXPECT_EQ(movie.height, 30);
  EXPECT_EQ(movie.loopCount, 0u);
  EXPECT_TRUE(movie.opaque);
  ASSERT_EQ(movie.frames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(movie.frames[i].rgb == frames[i].pixels) << "frame " << i;
    EXPECT_EQ(movie.frames[i].endMs, int(i + 1) * 250) << "frame " << i;
  }
}

// The frame files in `folder`, by name.
std::set<std::string> frameFilesIn(const fs::path &folder) {
  std::set<std::string> found;
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string().starts_with("frame_"))
      found.insert(entry.path().filename().string());
  return found;
}

// The frames a stopped or failed animation names as new in its message
// ("new in DIR: frame_00.png to frame_02.png, frame_04.png; ..."), each
// range spelt out.
std::set<std::string> framesNamedNew(const std::string &err, const std::string &folder) {
  const std::string lead = "new in " + folder + ": ";
  const size_t from = err.find(lead);
  if (from == std::string::npos) return {};
  const size_t begin = from + lead.size();
  std::string list = err.substr(begin, err.find(';', begin) - begin) + ", ";
  std::set<std::string> named;
  if (list == "none, ") return named;
  for (size_t at = 0, comma; (comma = list.find(", ", at)) != std::string::npos; at = comma + 2) {
    const std::string item = list.substr(at, comma - at);
    const size_t to = item.find(" to ");
    const std::string first = item.substr(0, to);
    const std::string last = to == std::string::npos ? first : item.substr(to + 4);
    const size_t digits = first.size() - std::string("frame_.png").size();
    for (int i = std::stoi(first.substr(6)); i <= std::stoi(last.substr(6)); ++i) {
      std::string number = std::to_string(i);
      number.insert(0, digits - std::min(digits, number.size()), '0');
      named.insert("frame_" + number + ".png");
    }
  }
  return named;
}

// Ctrl-C reaches the program alone (kill), or the program and its workers
// at once, as a terminal sends it to the whole process group.
struct StoppedAnimation {
  const char *jobs;
  bool wholeGroup;
};

TEST_F(FogrenderTest, CtrlCStopsAnAnimationNamingEveryNewFrameAndLeavingNoTemporary) {
  for (const StoppedAnimation &stop :
       {StoppedAnimation{"1", false}, StoppedAnimation{"2", false}, StoppedAnimation{"2", true}}) {
    SCOPED_TRACE(std::string(stop.jobs) + (stop.wholeGroup ? " jobs, whole group" : " jobs"));
    fs::remove_all(file("frames"));
    // An older animation of that name stays as it was.
    dir_.write("movie.webp", "earlier movie");
    std::vector<std::string> argv = {FOG_RENDER_PROGRAM, "--out",   dir_.path().string(),
                                     "animate",          "--jobs",  stop.jobs,
                                     "--frames",         "1000",    "--frames-dir",
                                     file("frames"),     "--movie", file("movie.webp")};
    // A group of its own, so that the whole group is the program and its
    // workers.
    if (stop.wholeGroup) argv.insert(argv.begin(), "/usr/bin/setsid");
    Subprocess child(argv);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForStdout("wrote " + file("frames/frame_001.png")));
    if (stop.wholeGroup)
      ASSERT_EQ(kill(-child.pid(), SIGINT), 0);
    else
      child.sendSignal(SIGINT);
    const ProcessResult result = child.finish();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, kExitInterrupted) << result.err;
    EXPECT_NE(result.err.find("stopped by Ctrl-C"), std::string::npos) << result.err;
    // One press is one stop: the program passing it on to workers that had
    // it already is not a second press, which would end them at once.
    EXPECT_EQ(result.err.find("fogrender: stopped by Ctrl-C\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(file("movie.webp") + " were not written"), std::string::npos)
        << result.err;
    EXPECT_EQ(TempDir::read(file("movie.webp")), "earlier movie");
    EXPECT_FALSE(exists("animation_sheet.png"));
    // Exactly the frames in the folder are named, and no worker's last
    // frame is left half made.
    const std::set<std::string> frames = frameFilesIn(file("frames"));
    EXPECT_GE(frames.size(), 2u);
    EXPECT_EQ(framesNamedNew(result.err, file("frames")), frames) << result.err;
    // Nothing but the older movie, the frames folder and the frames made.
    for (const auto &entry : fs::directory_iterator(dir_.path()))
      EXPECT_TRUE(entry.path().filename() == "movie.webp" || entry.path().filename() == "frames")
          << entry.path();
    EXPECT_TRUE(temporaries().empty());
  }
}

TEST_F(FogrenderTest, FogWithoutDriftOrSwirlStandsStill) {
  const std::string still = dir_.write("still.txt", "fog_drift_speed 0\nfog_swirl_speed 0\n");
  const ProcessResult result = run({"animate", "-m", still, "--size", "24x18", "--frames", "2",
                                    "--frames-dir", file("still"), "--sheet", file("still.png")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const PngRgb first = readPngRgb(file("still/frame_00.png"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.pixels, readPngRgb(file("still/frame_01.png")).pixels);
}

TEST_F(FogrenderTest, MaterialTextIsAppliedInEveryFormTheModuleReads) {
  // Comments, blank lines, CRLF line ends and upper-case names.
  const PngRgb opaque = scene(
      "# opaque orange fog\r\n\r\nFOG_MINIMUM_DENSITY 1\r\nFog_Maximum_Density 1.0\r\n"
      "fog_primary_color 1.0 0.5   0\r\nfog_primary_color_name Orange Fog \r\n",
      "forms");
  ASSERT_TRUE(opaque.ok());
  EXPECT_EQ(opaque.at(opaque.width / 2, opaque.height - 1), (Pixel{255, 127, 0}));
}

TEST_F(FogrenderTest, ABadMaterialFileIsReportedWithItsLineAndNothingIsRendered) {
  struct Case {
    std::string text;
    int line;
    const char *says;
  };
  const Case cases[] = {
      {"fog_thickness 1.0\nfog_thicknes 2.0\n", 2, "unknown parameter \"fog_thicknes\""},
      {"# a comment\n\nfog_contrast\n", 3, "no value"},
      {"fog_contrast \n", 1, "no value"},
      {"fog_contrast  2\n", 1, "exactly one space"},
      {"fog_contrast\t2\n", 1, "exactly one space"},
      {"fog_contrast 2x\n", 1, "not a decimal number"},
      {"fog_contrast nan\n", 1, "not a decimal number"},
      {"fog_thickness 1e400\n", 1, "out of range"},
      {"fog_drift_speed 1e39\n", 1, "out of range for a float"},
      {"fog_primary_color 1 0.5\n", 1, "three numbers"},
      {"fog_primary_color 1 0.5 0 1\n", 1, "three numbers"},
      {"fog_relative_coords 1.5\n", 1, "whole number"},
      {"fog_relative_coords 4294967296\n", 1, "out of range"},
      {"fog_primary_color_name A name that is too long\n", 1, "longer than 19 bytes"},
      // The texture does not clamp the colour: components outside 0..1 are refused.
      {"fog_primary_color 5 -5 1e300\n", 1, "component outside 0..1"},
      {"fog_primary_color 0.5 0.5 1.0000001\n", 1, "component outside 0..1"},
      // Messages quote a short prefix of what was wrong, non-printables escaped.
      {"fog_\x01\xFF\"x 1\n", 1, "unknown parameter \"fog_\\x01\\xFF\\x22x\""},
      {"fog_contrast " + std::string(5000, '7') + "x\n", 1,
       "the value \"7777777777777777777777777777777777777777\"... is not"},
      {"fog_contrast 1\r\nFOG_CONTRAST 2\r\n", 2, "already set on line 1"},
      {"fog_contrast 1\nfog_thick\0ness 1\n"s, 2, "NUL byte"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    fs::remove(file("bad.png"));
    const std::string material = dir_.write("bad.txt", c.text);
    const ProcessResult result =
        run({"scene", "-m", material, "--size", "8x6", "-o", file("bad.png")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(material + ":" + std::to_string(c.line) + ": "), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_FALSE(exists("bad.png"));
  }
}

TEST_F(FogrenderTest, MaterialFilesThatAreNotSmallRegularFilesAreRefusedByName) {
  fs::create_directory(file("folder.txt"));
  dir_.write("huge.txt", std::string((1 << 20) + 1, '#'));
  const struct {
    std::string path;
    int exitCode;
    const char *says;
  } cases[] = {
      {"/dev/zero", 1, "/dev/zero: is not a regular file"},
      {file("huge.txt"), 1, "huge.txt: is larger than 1048576 bytes"},
      {file("folder.txt"), 2, "folder.txt"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    const ProcessResult result =
        run({"scene", "-m", c.path, "--size", "8x6", "-o", file("bad.png")});
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_FALSE(exists("bad.png"));
  }
}

TEST_F(FogrenderTest, CommandLineMistakesAreRefusedBeforeAnyWork) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char *says;
  };
  const Case cases[] = {
      {{}, 2, "nothing to do"},
      {{"preview", "--size", "0x5"}, 2, "WIDTHxHEIGHT"},
      {{"scene", "--size", "64"}, 2, "WIDTHxHEIGHT"},
      {{"scene", "--size", "99999999999x2"}, 2, "WIDTHxHEIGHT"},
      {{"scene", "--eye", "1,2,3", "--target", "1,2,3"}, 2, "must differ"},
      {{"scene", "--time", "nan"}, 2, "finite"},
      {{"animate", "--frames", "0"}, 2, "frames"},
      // Eye and target that differ by less than the camera can aim over.
      {{"scene", "--eye", "0,0,1e-300", "--target", "0,0,0"}, 2, "too close together"},
      {{"scene", "--eye", "0,0,-1e300", "--target", "0,0,1e300"}, 2, "too far apart"},
      {{"scene", "--pattern-scale", "1e-320"}, 2, "expected a number from 1e-9 to 1e9"},
      {{"scene", "--pattern-scale", "0"}, 2, "expected a number from 1e-9 to 1e9"},
      // A contact sheet wider than a PNG file allows, before any frame.
      {{"animate", "--frames", "1000", "--columns", "1000", "--size", "8192x8192"},
       2,
       "a PNG file holds at most 1000000"},
      {{"--textures-dir", "/nonexistent", "params"}, 1, "cannot load"},
      // A range past the longest animation; a range makes no sheet or movie.
      {{"animate", "--first-frame", "999", "--frames", "2"}, 2, "goes past frame 999"},
      {{"animate", "--first-frame", "-1"}, 2, "first-frame"},
      {{"animate", "--first-frame", "4", "--sheet", "s.png"}, 2, "excludes"},
      {{"assemble", "--frames", "0"}, 2, "frames"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> argv = {FOG_RENDER_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult result = runProcess(argv, dir_.path().string());
    SCOPED_TRACE(c.says);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    // Short messages: no range printed digit by digit.
    EXPECT_LT(result.err.size(), 400u) << result.err;
  }
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(FogrenderTest, DemoWritesEveryPictureIntoTheOutputFolder) {
  const ProcessResult result = run({});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  struct Picture {
    const char *name;
    int32_t width;
    int32_t height;
  };
  for (const Picture &p :
       {Picture{"texture_preview.png", 256, 256}, Picture{"scene_fog.png", 320, 240},
        Picture{"animation/frame_00.png", 160, 120}, Picture{"animation/frame_07.png", 160, 120},
        Picture{"animation_sheet.png", 4 * 160 + 5 * 2, 2 * 120 + 3 * 2}}) {
    const PngRgb picture = readPngRgb(file(p.name));
    EXPECT_EQ(picture.width, p.width) << p.name;
    EXPECT_EQ(picture.height, p.height) << p.name;
    EXPECT_NE(result.out.find(std::string("wrote ") + file(p.name)), std::string::npos) << p.name;
  }
  const WebpRead movie = readWebpAnimation(TempDir::read(file("animation.webp")));
  EXPECT_EQ(movie.frames.size(), 8u);
  EXPECT_EQ(movie.width, 160);
  EXPECT_EQ(movie.height, 120);
  EXPECT_NE(result.out.find("wrote " + file("animation.webp")), std::string::npos);
  EXPECT_EQ(TempDir::read(file("valley_fog.txt")),
            TempDir::read(FOG_SOURCE_DIR "/examples/materials/valley_fog.txt"));
  EXPECT_EQ(TempDir::read(file("fog_parameters.txt")), run({"params"}).out);
}

} // namespace

// The scene in bands of rows on worker processes is the one-process picture,
// byte for byte, whatever the number of workers.
TEST_F(FogrenderTest, WorkerProcessesRenderTheSamePictureAsOne) {
  const std::string material = dir_.write("valley.txt", "fog_level_of_detail 4.5\n");
  const auto render = [&](const std::string &jobs) {
    const std::string name = "jobs" + jobs + ".png";
    const ProcessResult result =
        run({"scene", "-m", material, "--size", "97x61", "--jobs", jobs, "-o", file(name)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return TempDir::read(file(name));
  };
  const std::string one = render("1");
  ASSERT_FALSE(one.empty());
  for (const char *jobs : {"2", "3", "16"}) EXPECT_TRUE(render(jobs) == one) << jobs << " workers";
  EXPECT_EQ(run({"scene", "--jobs", "0"}).exitCode, 2);
}

TEST_F(FogrenderTest, CtrlCStopsEveryWorkerAndWritesNothing) {
  // The signal reaches the parent alone; it passes it on to the workers.
  Subprocess child({FOG_RENDER_PROGRAM, "--out", dir_.path().string(), "scene", "--size",
                    "6000x4000", "--jobs", "3", "-o", file("big.png")});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForStdout("rendering the scene"));
  // Time for the workers to start, so that the signal finds them running.
  usleep(300000);
  child.sendSignal(SIGINT);
  const ProcessResult result = child.finish();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, kExitInterrupted) << result.err;
  EXPECT_NE(result.err.find("big.png was not written"), std::string::npos) << result.err;
  EXPECT_FALSE(exists("big.png"));
  EXPECT_TRUE(temporaries().empty());
}

namespace {

// The processes a process has started and not yet reaped.
std::vector<pid_t> childrenOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream list("/proc/" + id + "/task/" + id + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

} // namespace

// A worker that dies fails the run with its reason; the other workers are
// stopped and the picture is not written. So it is when whoever started the
// program ignores SIGCHLD, which would let the system reap the workers
// unseen.
TEST_F(FogrenderTest, AWorkerThatDiesFailsTheRunAndWritesNothing) {
  for (const bool ignoringChildren : {false, true}) {
    SCOPED_TRACE(ignoringChildren ? "SIGCHLD ignored" : "SIGCHLD as it comes");
    std::vector<std::string> argv = {FOG_RENDER_PROGRAM,
                                     "--out",
                                     dir_.path().string(),
                                     "scene",
                                     "--size",
                                     "6000x4000",
                                     "--jobs",
                                     "3",
                                     "-o",
                                     file("big.png")};
    if (ignoringChildren) argv.insert(argv.begin(), {"/usr/bin/env", "--ignore-signal=CHLD"});
    Subprocess child(argv);
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForStdout("rendering the scene"));
    std::vector<pid_t> workers;
    // Making the picture's memory takes a while before the workers start in
    // a sanitized build.
    for (int wait = 0; wait < 2000 && workers.size() < 3; ++wait) {
      usleep(10000);
      workers = childrenOf(child.pid());
    }
    ASSERT_EQ(workers.size(), 3u);
    ASSERT_EQ(kill(workers[1], SIGKILL), 0);
    const ProcessResult result = child.finish();
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("worker process " + std::to_string(workers[1]) + " ended by signal " +
                              std::to_string(SIGKILL)),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(exists("big.png"));
    EXPECT_TRUE(temporaries().empty());
    // Every worker has ended and been reaped by the program.
    for (pid_t worker : workers) EXPECT_NE(kill(worker, 0), 0) << "worker " << worker;
  }
}

// With SIGCHLD ignored by the caller, a killed animation worker still fails
// the run: no sheet or movie mixes in the frames of an earlier run, and the
// old sheet and movie are kept.
TEST_F(FogrenderTest, AKilledAnimationWorkerKeepsTheOldSheetAndMovie) {
  const std::vector<std::string> animate = {"/usr/bin/env",
                                            "--ignore-signal=CHLD",
                                            FOG_RENDER_PROGRAM,
                                            "--out",
                                            dir_.path().string(),
                                            "animate",
                                            "--frames",
                                            "40",
                                            "--jobs",
                                            "2"};
  std::vector<std::string> small = animate;
  small.insert(small.end(), {"--size", "16x12"});
  ASSERT_EQ(runProcess(small).exitCode, 0);
  const std::string oldSheet = TempDir::read(file("animation_sheet.png"));
  const std::string oldMovie = TempDir::read(file("animation.webp"));

  std::vector<std::string> big = animate;
  big.insert(big.end(), {"--size", "400x300"});
  Subprocess child(big);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForStdout("rendering 40 frames"));
  std::vector<pid_t> workers;
  for (int wait = 0; wait < 2000 && workers.size() < 2; ++wait) {
    usleep(10000);
    workers = childrenOf(child.pid());
  }
  ASSERT_EQ(workers.size(), 2u);
  ASSERT_EQ(kill(workers[0], SIGKILL), 0);
  const ProcessResult result = child.finish();
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("animation failed after"), std::string::npos) << result.err;
  EXPECT_EQ(TempDir::read(file("animation_sheet.png")), oldSheet);
  EXPECT_EQ(TempDir::read(file("animation.webp")), oldMovie);
  EXPECT_EQ(result.out.find("wrote " + file("animation_sheet.png")), std::string::npos);
  EXPECT_TRUE(temporaries().empty());
}

// SIGTERM to the program ends its workers too: no frame is written after
// the program has gone.
TEST_F(FogrenderTest, TheWorkersEndWithTheirParent) {
  Subprocess child({FOG_RENDER_PROGRAM, "--out", dir_.path().string(), "animate", "--frames", "100",
                    "--size", "320x240", "--jobs", "2"});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForStdout("rendering 100 frames"));
  std::vector<pid_t> workers;
  for (int wait = 0; wait < 2000 && workers.size() < 2; ++wait) {
    usleep(10000);
    workers = childrenOf(child.pid());
  }
  ASSERT_EQ(workers.size(), 2u);
  child.sendSignal(SIGTERM);
  const ProcessResult result = child.finish();
  EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.err;
  // The workers are not this test's children: they are gone once kill finds
  // no such process (or a zombie reaped by init in a moment).
  for (pid_t worker : workers) {
    bool gone = false;
    for (int wait = 0; wait < 500 && !gone; ++wait) {
      gone = kill(worker, 0) != 0 ||
             TempDir::read("/proc/" + std::to_string(worker) + "/stat").find(") Z") !=
                 std::string::npos;
      if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "worker " << worker << " outlived its parent";
  }
  EXPECT_TRUE(temporaries().empty());
}

// Two animations into one folder: the second refuses while the first runs,
// naming it, and runs once the first has ended.
TEST_F(FogrenderTest, OneAnimationAtATimeInAFolder) {
  Subprocess first({FOG_RENDER_PROGRAM, "--out", dir_.path().string(), "animate", "--frames", "40",
                    "--size", "400x300", "--jobs", "1"});
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.waitForStdout("rendering 40 frames"));
  const std::vector<std::string> second = {"animate", "--frames", "2", "--size", "16x12"};
  const ProcessResult refused = run(second);
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find("another animation (process " + std::to_string(first.pid()) +
                             ") is writing into " + file("animation")),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.out.find("wrote"), std::string::npos) << refused.out;
  // A range of frames shares a folder only with other ranges.
  const ProcessResult range =
      run({"animate", "--first-frame", "2", "--frames", "2", "--size", "16x12"});
  EXPECT_EQ(range.exitCode, 1) << range.err;
  EXPECT_NE(range.err.find("is writing into " + file("animation")), std::string::npos) << range.err;
  first.sendSignal(SIGINT);
  EXPECT_EQ(first.finish().exitCode, kExitInterrupted);
  const ProcessResult after = run(second);
  EXPECT_EQ(after.exitCode, 0) << after.err;
  EXPECT_FALSE(exists("animation/.fogrender-animate.lock"));
}

// Frames made by worker processes are the files one process makes, byte for
// byte, and so are their manifest and the contact sheet and the movie built
// from them; the
// frames are announced in their order all the same. Seven frames: more than
// the workers, and a multiple of none of their numbers.
TEST_F(FogrenderTest, AnimationWorkersWriteTheFilesOneProcessWrites) {
  const std::string drifting = dir_.write(
      "drifting.txt", TempDir::read(FOG_SOURCE_DIR "/examples/materials/drifting_fog.txt"));
  const std::vector<std::string> names = {
      "frame_00.png",        "frame_01.png",  "frame_02.png", "frame_03.png",
      "frame_04.png",        "frame_05.png",  "frame_06.png", "frames_00-06.manifest",
      "animation_sheet.png", "animation.webp"};
  const auto animate = [&](const std::string &jobs, std::vector<std::string> &files) {
    const std::string out = file("jobs" + jobs);
    const ProcessResult result =
        // Frames big enough that each one's encoding spans pages of the
        // memory the workers hand them over in.
        runProcess({FOG_RENDER_PROGRAM, "--out", out, "animate", "-m", drifting, "--size",
                    "160x120", "--frames", "7", "--columns", "3", "--frames-dir", out, "--jobs",
                    jobs});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    files.clear();
    for (const std::string &name : names) files.push_back(TempDir::read(out + "/" + name));
    std::string announced = result.out;
    for (size_t at; (at = announced.find(out)) != std::string::npos;)
      announced.replace(at, out.size(), "OUT");
    return announced;
  };
  std::vector<std::string> one;
  const std::string announcedByOne = animate("1", one);
  for (const std::string &bytes : one) ASSERT_FALSE(bytes.empty());
  ASSERT_NE(announcedByOne.find("wrote OUT/frame_06.png\nwrote OUT/frames_00-06.manifest\nwrote "
                                "OUT/animation_sheet.png\n"),
            std::string::npos)
      << announcedByOne;
  for (const char *jobs : {"2", "3", "16"}) {
    std::vector<std::string> files;
    EXPECT_EQ(animate(jobs, files), announcedByOne) << jobs << " workers";
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_TRUE(files[i] == one[i]) << names[i] << " with " << jobs << " workers";
  }
}

// A frame that cannot be written fails the whole animation with its own
// message; the other workers stop, every frame that was written is named,
// and neither the sheet nor the movie is made.
TEST_F(FogrenderTest, AFrameThatCannotBeWrittenFailsTheAnimation) {
  for (const char *jobs : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string(jobs) + " jobs");
    const std::string out = file(std::string("jobs") + jobs);
    const std::string frames = out + "/animation";
    fs::create_directories(frames + "/frame_03.png");
    const ProcessResult result = runProcess({FOG_RENDER_PROGRAM, "--out", out, "animate", "--size",
                                             "40x30", "--frames", "8", "--jobs", jobs});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("cannot write " + frames + "/frame_03.png: it is a folder"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("animation failed"), std::string::npos) << result.err;
    const std::set<std::string> written = frameFilesIn(frames);
    // Which frames the other workers finish first depends on the machine's
    // load; the worker that fails has always written one frame before.
    EXPECT_FALSE(written.empty()) << result.err;
    EXPECT_FALSE(written.contains("frame_03.png"));
    EXPECT_EQ(framesNamedNew(result.err, frames), written) << result.err;
    for (const std::string &name : written)
      EXPECT_NE(result.out.find("wrote " + frames + "/" + name + "\n"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(out + "/animation_sheet.png"));
    EXPECT_FALSE(fs::exists(out + "/animation.webp"));
  }
  EXPECT_TRUE(temporaries().empty());
}
