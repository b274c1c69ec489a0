// fogviewer end to end: the built program run on small scripts in a
// temporary folder, checked by the files it writes (session scripts, fog
// files, PNG pictures) and by how it reports a bad script.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "subprocess.h"
#include "temp_dir.h"
#include "webp_read.h"

namespace {

// Outcome of one program run: status is the exit code, or -1 when the shell's wait status shows no
// normal exit; out and err hold everything the program printed on standard output and standard
// error.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs fogviewer in `dir` (its --out folder) with standard input from
// /dev/null, so no question is ever asked on a terminal.
ProgramRun runViewer(const TempDir &dir, const std::string &arguments) {
  // Output goes to files in the temporary folder rather than pipes, so everything the program
  // prints is read back whole once std::system returns, however much there is.
  const std::string out = dir.file("stdout.txt");
  const std::string err = dir.file("stderr.txt");
  // Each path the helper adds is wrapped in single quotes for the shell, but `arguments` is pasted
  // in as given, so callers quote their own paths the same way, as runScript does.
  const std::string command = std::string("'") + FOG_VIEWER_PROGRAM + "' --out '" +
                              dir.path().string() + "' " + arguments + " > '" + out + "' 2> '" +
                              err + "' < /dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  // std::system returns a wait status, not the exit code. WIFEXITED is false when the program died
  // by a signal, and that is reported as -1, so it can never match an expected 0 or 1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = TempDir::read(out);
  run.err = TempDir::read(err);
  return run;
}

// Writes `text` as the script `name` and runs it.
ProgramRun runScript(const TempDir &dir, const std::string &name, const std::string &text,
                     const std::string &options = "") {
  // dir.write returns the path of the file it wrote, and that path becomes the last argument.
  // Options come before it, so a flag such as --yes or --plugin-dir applies to the script's run.
  return runViewer(dir, options + " '" + dir.write(name, text) + "'");
}

// A decoded picture as 8-bit RGB, rows top to bottom with no padding, so rgb holds width × height
// × 3 bytes.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t *at(int x, int y) const {
    // Pixel (x, y) starts 3 × (y × width + x) bytes in; in a 96-wide picture, (2, 1) starts at
    // byte 294. The index is built in size_t so a large picture does not overflow int.
    return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  }
};

// Reads a PNG through libpng's simplified API and gives nullopt when the file cannot be opened or
// decoded, so tests use ASSERT_TRUE(picture) to fail on a missing or broken file.
std::optional<Picture> readPng(const std::string &path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // The format is set after the header is read and before the buffer is sized, so a grey or alpha
  // PNG is converted to three channels and PNG_IMAGE_SIZE counts three bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows are packed back to back, which is the layout Picture::at indexes.
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

// A grey PNG of `width` x `height` pixels, every pixel `level`.
void writeGreyPng(const std::string &path, int width, int height, uint8_t level) {
  // Writes through the same simplified API with one byte per pixel. A failed write ends this
  // helper through ASSERT_TRUE and marks the test failed, while the caller's own code goes on.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  // The size is computed in size_t: a 4 × 4 map gives 16 bytes, all set to `level`.
  const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, level);
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

// Rendered sky reads as blue: the blue channel must beat red by more than 20 and also beat green.
// For example (100, 120, 200) passes, while a red tint such as (177, 60, 100) does not.
bool skyLike(const uint8_t *p) {
  return p[2] > p[0] + 20 && p[2] > p[1];
}

// Each test gets its own temporary folder. It serves as the viewer's --out folder and holds the
// scripts, fog files and pictures, and file and exists take names relative to it.
class FogViewer : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  // Reads a whole file from the folder as one string, which tests compare with exact expected
  // text.
  std::string file(const std::string &name) const { return TempDir::read(dir.file(name)); }
  bool exists(const std::string &name) const { return std::filesystem::exists(dir.file(name)); }
  TempDir dir;
};

// ------------------------------------------------------ session scripts

TEST_F(FogViewer, SessionScriptReplaysToTheSameScript) {
  struct Case {
    const char *name;
    const char *script;
    const char *written; // null: not checked beyond the round trip
  };
  // The first case fixes the written layout: a header comment, then TERRAIN, then VIEW even though
  // the script set it last, then the layers and the visibility line. Numbers are kept as given
  // (12.34, 10.5, 333.125). The third case checks that a name with backslashes is copied and not
  // escaped.
  const Case cases[] = {
      {"stack order, a hidden row and exact numbers",
       "TERRAIN PROCEDURAL 1200 800 12.34 100 ;\n"
       "MENU \"New Mist Layer...\" \"low.fog\" ;\n"
       "SAVE 1 ;\n"
       "MENU \"New Mist Layer...\" \"high.fog\" ;\n"
       "SAVE 1 ;\n"
       "LAYERVISIBLE 1 0 ;\n"
       "POPUP 2 \"Raise to Top\" ;\n"
       "VIEW 10.5 -20.25 333.125 0.1 -7.75 64 48 ;\n"
       "WRITESESSION \"first.fvs\" ;\n",
       "# fogviewer session: replay it with fogviewer --out <its folder> <this file>\n"
       "TERRAIN PROCEDURAL 1200 800 12.34 100 ;\n"
       "VIEW 10.5 -20.25 333.125 0.1 -7.75 64 48 ;\n"
       "\tADDFEATURELAYER \"Mist\" \"high.fog\" ;\n"
       "LAYERVISIBLE 1 0 ;\n"
       "\tADDFEATURELAYER \"Mist\" \"low.fog\" ;\n"},
      {"the default terrain and view", "WRITESESSION \"first.fvs\" ;\n", nullptr},
      // A script's text holds a backslash as itself: there are no escapes.
      {"a height map whose name has backslashes",
       "TERRAIN HEIGHTMAP \"back\\\\slash\\n.png\" 1000 1000 0 200 ;\n"
       "VIEW 10 20 300 0 -10 64 48 ;\n"
       "WRITESESSION \"first.fvs\" ;\n",
       "# fogviewer session: replay it with fogviewer --out <its folder> <this file>\n"
       "TERRAIN HEIGHTMAP \"back\\\\slash\\n.png\" 1000 1000 0 200 ;\n"
       "VIEW 10 20 300 0 -10 64 48 ;\n"},
  };
  // The height map named by the third case must exist before the scripts run. A 4 × 4 grey picture
  // is enough, since only its name is under test here.
  writeGreyPng(dir.file("back\\\\slash\\n.png"), 4, 4, 128);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses the same script name, so each run overwrites make.fvs and first.fvs.
    const ProgramRun first = runScript(dir, "make.fvs", c.script);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string written = file("first.fvs");
    if (c.written != nullptr) {
      EXPECT_EQ(written, c.written);
    }

    // Both scripts run in one process: the session rebuilds the state, then again.fvs writes that
    // state out once more.
    dir.write("again.fvs", "WRITESESSION \"second.fvs\" ;\n");
    const ProgramRun replay =
        runViewer(dir, "'" + dir.file("first.fvs") + "' '" + dir.file("again.fvs") + "'");
    ASSERT_EQ(replay.status, 0) << replay.err;
    // Equal text shows that writing a session is a fixed point: replaying it rebuilds a state that
    // writes the same file.
    EXPECT_EQ(file("second.fvs"), written);
  }
}

// ------------------------------------------------------ the built-in demo

TEST_F(FogViewer, DemoWritesEveryFileAndItsSessionReplays) {
  // With no script the program runs its built-in demo. --no answers the save question at exit with
  // no, and standard input is /dev/null anyway.
  const ProgramRun demo = runViewer(dir, "--no");
  ASSERT_EQ(demo.status, 0) << demo.err;
  struct Written {
    const char *name;
    int width; // 0: not a picture
    int height;
  };
  // Pictures are checked for their size, and other files (width 0) only for existing. Each name
  // must also appear in a "wrote <path>" line on standard output.
  for (const Written &w :
       {Written{"viewer_outside.png", 800, 600}, Written{"viewer_inside.png", 800, 600},
        Written{"viewer_stack.png", 260, 96}, Written{"valley.fog", 0, 0},
        Written{"haze.fog", 0, 0}, Written{"viewer_session.fvs", 0, 0},
        Written{"viewer_flight.webp", 0, 0}}) {
    SCOPED_TRACE(w.name);
    EXPECT_NE(demo.out.find(std::string("wrote ") + dir.file(w.name) + "\n"), std::string::npos)
        << demo.out;
    if (w.width == 0) {
      EXPECT_TRUE(exists(w.name));
      continue;
    }
    const std::optional<Picture> picture = readPng(dir.file(w.name));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, w.width);
    EXPECT_EQ(picture->height, w.height);
  }
  // The flight is read back as a WebP animation and must have 20 frames of 240 × 180.
  const WebpRead flight = readWebpAnimation(file("viewer_flight.webp"));
  EXPECT_EQ(flight.frames.size(), 20u);
  EXPECT_EQ(flight.width, 240);
  EXPECT_EQ(flight.height, 180);
  // The values typed into the properties frame reached the file.
  EXPECT_EQ(file("valley.fog"),
            "100.000000\n380.000000\n0.860000\n0.890000\n0.950000\n0.120000\n16.000000\n");
  // The demo's session must list valley.fog above haze.fog, each tab-indented, followed by the
  // line that hides layer 1.
  const std::string session = file("viewer_session.fvs");
  EXPECT_NE(session.find("\tADDFEATURELAYER \"Mist\" \"valley.fog\" ;\n"
                         "\tADDFEATURELAYER \"Mist\" \"haze.fog\" ;\nLAYERVISIBLE 1 0 ;\n"),
            std::string::npos)
      << session;
  dir.write("again.fvs", "WRITESESSION \"replayed.fvs\" ;\n");
  const ProgramRun replay =
      runViewer(dir, "'" + dir.file("viewer_session.fvs") + "' '" + dir.file("again.fvs") + "'");
  ASSERT_EQ(replay.status, 0) << replay.err;
  // Replaying the demo's own session must write it back byte for byte, the same fixed point the
  // session round-trip test checks.
  EXPECT_EQ(file("replayed.fvs"), session);
}

// ------------------------------------------------------------ fog files

TEST_F(FogViewer, FogFilesHoldTheLayersValues) {
  // A fog file may hold its seven numbers on one line with no trailing newline. The third case
  // reads this file and saves it back one number per line.
  dir.write("one_line.fog", "1 2 0.25 0.5 0.75 0.2 3");
  struct Case {
    const char *name;
    const char *script;
    const char *file;
    const char *expected;
  };
  // The second case shows the saved order through its typed values: bottom, top, red, green, blue,
  // density, then number of planes, one per line with six decimals. So 0.1234567 is written as
  // 0.123457 and 7.5 planes stay 7.5; 0.6, 0.6, 0.6, 0.1 and 15 are a new layer's values.
  const Case cases[] = {
      {"a new layer takes its slab from the terrain's elevation range",
       "TERRAIN PROCEDURAL 1000 1000 12.34 100 ;\n"
       "MENU \"New Mist Layer...\" \"new.fog\" ;\n"
       "SAVE 1 ;\n",
       "new.fog", "12.300000\n56.200000\n0.600000\n0.600000\n0.600000\n0.100000\n15.000000\n"},
      {"values typed into the properties frame and applied",
       "MENU \"New Mist Layer...\" \"edited.fog\" ;\n"
       "POPUP \"edited\" \"Properties...\" ;\n"
       "FIELD 1 \"density\" \"0.1234567\" ;\n"
       "FIELD 1 \"Number of planes\" \"7.5\" ;\n"
       "FIELD 1 \"top\" \"20\" ;\n"
       "FIELD 1 \"bottom\" \"-3.5\" ;\n"
       "FIELD 1 \"red\" \"1\" ;\n"
       "FIELD 1 \"green\" \"0.5\" ;\n"
       "FIELD 1 \"blue\" \"0\" ;\n"
       "PRESS 1 \"Apply\" ;\n"
       "PRESS 1 \"Close\" ;\n"
       "SAVE \"edited\" ;\n",
       "edited.fog", "-3.500000\n20.000000\n1.000000\n0.500000\n0.000000\n0.123457\n7.500000\n"},
      {"a file opened by ADDFEATURELAYER is saved back in full",
       "ADDFEATURELAYER \"Mist\" \"one_line.fog\" ;\n"
       "SAVE 1 ;\n",
       "one_line.fog", "1.000000\n2.000000\n0.250000\n0.500000\n0.750000\n0.200000\n3.000000\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = runScript(dir, "fog.fvs", c.script);
    ASSERT_EQ(run.status, 0) << run.err;
    // The third case overwrites one_line.fog, its own input, so the check shows that values read
    // from a single line come back whole.
    EXPECT_EQ(file(c.file), c.expected);
  }
}

// The script changes a layer's density but never saves it, so the program asks at exit whether to
// save.
TEST_F(FogViewer, AChangedLayerIsSavedAtTheEndOnlyWhenTheAnswerIsYes) {
  const char *script =
      "MENU \"New Mist Layer...\" \"asked.fog\" ;\n"
      "POPUP 1 \"Properties...\" ;\n"
      "FIELD 1 \"density\" \"0.3\" ;\n"
      "PRESS 1 \"Apply\" ;\n";
  struct Case {
    const char *options;
    bool saved;
  };
  // With no option there is no answer to read, since standard input is /dev/null, and the layer
  // stays unsaved just as with --no.
  const Case cases[] = {{"--yes", true}, {"--no", false}, {"", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    // The file is removed first, so a file left by the --yes case cannot make a later case look
    // saved.
    std::filesystem::remove(dir.file("asked.fog"));
    const ProgramRun run = runScript(dir, "ask.fvs", script, c.options);
    ASSERT_EQ(run.status, 0) << run.err;
    // The question goes to standard error in every case, whether or not the answer saves.
    EXPECT_NE(run.err.find("Save Mist Layer asked.fog?"), std::string::npos) << run.err;
    EXPECT_EQ(exists("asked.fog"), c.saved);
    if (c.saved) {
      // The density typed before Apply must reach the file as 0.300000 on a line of its own.
      EXPECT_NE(file("asked.fog").find("\n0.300000\n"), std::string::npos);
    }
  }
}

// With no option the current layer plug-in loads, and with --earlier the earlier one. Both must
// yield the same new layer over the same terrain.
TEST_F(FogViewer, EarlierOptionLoadsTheEarlierPlugin) {
  struct Case {
    const char *options;
    const char *library;
  };
  const Case cases[] = {{"", FOG_VIEWER_PLUGIN}, {"--earlier", FOG_VIEWER_EARLIER_PLUGIN}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.library);
    const ProgramRun run = runScript(dir, "load.fvs",
                                     "TERRAIN PROCEDURAL 100 100 0.25 1 ;\n"
                                     "MENU \"New Mist Layer...\" \"loaded.fog\" ;\n"
                                     "SAVE 1 ;\n",
                                     c.options);
    ASSERT_EQ(run.status, 0) << run.err;
    // The program names the library it loaded on standard output, which is how the test tells
    // which plug-in ran.
    EXPECT_NE(run.out.find(std::string("layer plug-in ") + c.library + "\n"), std::string::npos)
        << run.out;
    // Both plug-ins must write identical text: this terrain's slab followed by a new layer's
    // color, density and plane count.
    EXPECT_EQ(file("loaded.fog"),
              "0.300000\n0.600000\n0.600000\n0.600000\n0.600000\n0.100000\n15.000000\n");
  }
}

// -------------------------------------------------------------- pictures

TEST_F(FogViewer, RenderedViewsShowTheFogAndTheTintFromInside) {
  // A red layer, slab 100..150, half the opacity for the tint. The eye looks
  // up 20 degrees from south of the ground, so the top rows are sky. The
  // scene draws around its lowest elevation (an origin offset of -100 in z),
  // so only an eye elevation in scene units puts the eye inside the slab.
  const ProgramRun run = runScript(dir, "views.fvs",
                                   "TERRAIN PROCEDURAL 1000 1000 100 200 ;\n"
                                   "MENU \"New Mist Layer...\" \"red.fog\" ;\n"
                                   "POPUP 1 \"Properties...\" ;\n"
                                   "FIELD 1 \"density\" \"0.25\" ;\n"
                                   "FIELD 1 \"red\" \"1\" ;\n"
                                   "FIELD 1 \"green\" \"0\" ;\n"
                                   "FIELD 1 \"blue\" \"0\" ;\n"
                                   "PRESS 1 \"Apply\" ;\n"
                                   "SAVE 1 ;\n"
                                   "VIEW 500 -3000 140 0 20 96 64 ;\n"
                                   "LAYERVISIBLE 1 0 ;\n"
                                   "RENDER \"inside_bare.png\" ;\n"
                                   "LAYERVISIBLE 1 1 ;\n"
                                   "RENDER \"inside_fog.png\" ;\n"
                                   "VIEW 500 -3000 500 0 20 96 64 ;\n"
                                   "LAYERVISIBLE 1 0 ;\n"
                                   "RENDER \"above_bare.png\" ;\n"
                                   "LAYERVISIBLE 1 1 ;\n"
                                   "RENDER \"above_fog.png\" ;\n"
                                   "VIEW 500 -300 500 0 -40 96 64 ;\n"
                                   "LAYERVISIBLE 1 0 ;\n"
                                   "RENDER \"down_bare.png\" ;\n"
                                   "LAYERVISIBLE 1 1 ;\n"
                                   "RENDER \"down_fog.png\" ;\n");
  // The six pictures come from three viewpoints, each drawn with the layer hidden and then shown,
  // so every fog picture has a bare one to compare with.
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<Picture> p;
  for (const char *name : {"inside_bare.png", "inside_fog.png", "above_bare.png", "above_fog.png",
                           "down_bare.png", "down_fog.png"}) {
    std::optional<Picture> picture = readPng(dir.file(name));
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->width, 96) << name;
    EXPECT_EQ(picture->height, 64) << name;
    p.push_back(std::move(*picture));
  }
  // These are references into p, taken only after the last push_back, so growth of the vector
  // cannot leave them dangling.
  const Picture &insideBare = p[0], &insideFog = p[1], &aboveBare = p[2], &aboveFog = p[3],
                &downBare = p[4], &downFog = p[5];

  for (int x : {0, 48, 95}) {
    SCOPED_TRACE(x);
    // Row 0 must be sky in the upward view. The ASSERT stops the test otherwise, because the tint
    // check needs sky underneath.
    const uint8_t *sky = insideBare.at(x, 0);
    ASSERT_TRUE(skyLike(sky));
    // Inside the slab the sky is tinted red at twice the plane opacity.
    const uint8_t *tinted = insideFog.at(x, 0);
    // Density 0.25 doubled gives 0.5, so each channel is half the layer's color (1, 0, 0) plus
    // half the sky. A sky of (100, 120, 200) should become (177.5, 60, 100), within 2 for
    // rounding.
    const double expected[3] = {0.5 * 255 + 0.5 * sky[0], 0.5 * sky[1], 0.5 * sky[2]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(tinted[k], expected[k], 2.0) << "channel " << k;
    // Above the slab the same sky is left alone.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(aboveFog.at(x, 0)[k], aboveBare.at(x, 0)[k]);
  }

  // Looking down on the terrain from above, the red planes show over much of
  // the low ground, and the ground is not sky.
  ASSERT_FALSE(skyLike(downBare.at(48, 32)));
  // Counts pixels whose red grew by more than 10 once the layer is shown. More than a tenth of 96
  // × 64, that is over 614 pixels, must do so.
  int redder = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) redder += downFog.at(x, y)[0] > downBare.at(x, y)[0] + 10 ? 1 : 0;
  EXPECT_GT(redder, 96 * 64 / 10);
}

// Level 0 maps to the low end of the heights given to TERRAIN HEIGHTMAP and 255 to the high end,
// here 0 and 200 m.
TEST_F(FogViewer, HeightMapGreyLevelsAreTheElevations) {
  // Ground 1000 x 1000 north of an eye at elevation 150 that looks level:
  // white ground (200) rises above the horizon, black ground (0) stays below.
  struct Case {
    uint8_t level;
    bool skyAboveHorizon;
  };
  // A picture all at one level gives flat ground, at 0 m for level 0 or 200 m for level 255.
  for (const Case c : {Case{0, true}, Case{255, false}}) {
    SCOPED_TRACE(static_cast<int>(c.level));
    writeGreyPng(dir.file("map.png"), 4, 4, c.level);
    const ProgramRun run = runScript(dir, "map.fvs",
                                     "TERRAIN HEIGHTMAP \"map.png\" 1000 1000 0 200 ;\n"
                                     "VIEW 500 -500 150 0 0 64 64 ;\n"
                                     "RENDER \"map_view.png\" ;\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<Picture> picture = readPng(dir.file("map_view.png"));
    ASSERT_TRUE(picture);
    // Pixel (32, 28) lies four rows above the middle of a 64-row picture, just over the level
    // horizon. It shows sky only when the ground is below the eye at 150.
    EXPECT_EQ(skyLike(picture->at(32, 28)), c.skyAboveHorizon);
    // The top row is sky in both cases.
    EXPECT_TRUE(skyLike(picture->at(32, 0)));
  }
}

// 65535 × 1 is a valid PNG whose width far exceeds the 8192 the message names. The run must end
// with status 1 and report both numbers.
TEST_F(FogViewer, AHeightMapTooLargeIsRefusedWithItsSizeAndTheLimit) {
  writeGreyPng(dir.file("wide.png"), 65535, 1, 128);
  const ProgramRun run =
      runScript(dir, "wide.fvs", "TERRAIN HEIGHTMAP \"wide.png\" 1000 1000 0 200 ;\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the height map is 65535x1 pixels; a height map has at most 8192 on a "
                         "side"),
            std::string::npos)
      << run.err;
}

// Each layer adds a 260 × 48 icon row. After two layers the picture is 96 pixels high and the
// newer layer's row is on top.
TEST_F(FogViewer, StackPictureHasOneIconRowPerLayerTopFirst) {
  const ProgramRun run = runScript(dir, "stack.fvs",
                                   "MENU \"New Mist Layer...\" \"first.fog\" ;\n"
                                   "STACK \"one.png\" ;\n"
                                   "MENU \"New Mist Layer...\" \"second.fog\" ;\n"
                                   "STACK \"two.png\" ;\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<Picture> one = readPng(dir.file("one.png"));
  const std::optional<Picture> two = readPng(dir.file("two.png"));
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->width, 260);
  EXPECT_EQ(one->height, 48);
  EXPECT_EQ(two->width, 260);
  EXPECT_EQ(two->height, 96);
  // Each row is a whole icon: the same bevel corners and bitmap at 48-pixel
  // steps, and the older layer's row (now second) is the icon drawn before.
  const std::vector<std::pair<int, int>> probes = {{0, 0}, {259, 47}, {1, 46}, {10, 10}, {20, 30}};
  // Probes two corners, a point near the lower-left corner and two inner points. Each must be the
  // same in both rows of two.png and match one.png, so every row is a whole icon drawn the same
  // way.
  for (const auto &[x, y] : probes) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(two->at(x, y)[k], two->at(x, y + 48)[k]);
      EXPECT_EQ(two->at(x, y + 48)[k], one->at(x, y)[k]);
    }
  }
  // In red, the second row's top-left corner is lighter than its bottom-right one: the bevel's
  // light and dark edges.
  const uint8_t *light = two->at(0, 48);
  const uint8_t *dark = two->at(259, 95);
  EXPECT_GT(light[0], dark[0]);
  // The labels differ, so the rows differ somewhere.
  EXPECT_NE(std::vector<uint8_t>(two->at(0, 0), two->at(0, 48)),
            std::vector<uint8_t>(two->at(0, 48), two->at(0, 48) + 260 * 48 * 3));
}

// A stack taller than a picture can be is refused with the reason.
TEST_F(FogViewer, AStackTooTallForOnePictureSaysWhy) {
  std::string script;
  // 342 new layers, all under the same file name, with the STACK line after them.
  for (int i = 0; i < 342; ++i) script += "MENU \"New Mist Layer...\" \"l.fog\" ;\n";
  const ProgramRun run = runScript(dir, "tall.fvs", script + "STACK \"tall.png\" ;\n");
  EXPECT_EQ(run.status, 1);
  // 342 rows of 48 pixels make 16416, the height the message gives. 341 rows, or 16368 pixels, is
  // the most it allows.
  EXPECT_NE(run.err.find("STACK: the stack picture of 342 layers would be 16416 pixels high; a "
                         "picture holds at most 341 layers"),
            std::string::npos)
      << run.err;
  // The refusal comes before any picture is written.
  EXPECT_FALSE(exists("tall.png"));
}

// A plug-in whose icon bitmap is garbage: the stack picture fails with the
// reason and is not written (never "wrote" and then a failure).
TEST_F(FogViewer, AStackWhoseIconCannotBeMadeIsNotWritten) {
  // The plug-in folder is found beside the program's install, at <program
  // folder>/../lib/fog/viewer.
  const std::filesystem::path plugin =
      std::filesystem::path(FOG_VIEWER_PROGRAM).parent_path() / ".." / "lib" / "fog" / "viewer";
  const std::string copy = dir.file("plugin");
  // A copy is changed rather than the installed plug-in, so other tests keep a working icon.
  std::filesystem::copy(plugin, copy, std::filesystem::copy_options::recursive);
  std::string bitmap;
  // The last fog.bmp found anywhere under the copy is the one overwritten. The ASSERT stops the
  // test if the copy has none.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(copy))
    if (entry.path().filename() == "fog.bmp") bitmap = entry.path().string();
  ASSERT_FALSE(bitmap.empty());
  // dir.write takes a name relative to the temporary folder, so the bitmap's path is made relative
  // before its bytes are replaced with text.
  dir.write(std::filesystem::relative(bitmap, dir.path()).string(), "garbage, not a bitmap");
  const ProgramRun run =
      runScript(dir, "st.fvs", "MENU \"New Mist Layer...\" \"l.fog\" ;\nSTACK \"st.png\" ;\n",
                "--plugin-dir '" + copy + "'");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("STACK:"), std::string::npos) << run.err;
  // The failure must come before any "wrote" line, so no stack picture is reported as finished.
  EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
  EXPECT_FALSE(exists("st.png"));
}

// A flight whose movie could not be held in memory is refused before any
// frame is drawn; one that fits but will take long says so first.
TEST_F(FogViewer, AHugeFlightIsRefusedAndALongOneSaysSoFirst) {
  // A 4000 × 4000 window and 10000 frames, the largest frame count allowed.
  const ProgramRun huge = runScript(dir, "huge.fvs",
                                    "VIEW 2000 -500 1500 0 -20 4000 4000 ;\n"
                                    "FLY 2000 -500 1500 0 -20 2000 500 900 0 -20 10000 "
                                    "\"huge.webp\" ;\n");
  EXPECT_EQ(huge.status, 1);
  // 10000 × 4000 × 4000 × 3 bytes is 480 × 10^9 bytes, which is 447.0 GiB, the figure the message
  // must give.
  EXPECT_NE(huge.err.find("FLY: 10000 frames of 4000x4000 pixels may need up to 447.0 GiB"),
            std::string::npos)
      << huge.err;
  EXPECT_FALSE(exists("huge.webp"));

  // 1000 frames of 2000x1500: 8.4 GiB at worst.
  const double memory = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
  // 2000 × 1500 × 3 × 1000 is 9 × 10^9 bytes. On a machine with less physical memory than that,
  // the long run is skipped.
  if (memory < 2000.0 * 1500 * 3 * 1000) GTEST_SKIP() << "the long flight needs 9 GB of memory";
  // The program is run as a child process rather than through the shell, so the test can watch its
  // standard error and stop it while it works.
  Subprocess child({FOG_VIEWER_PROGRAM, "--out", dir.path().string(),
                    dir.write("long.fvs",
                              "VIEW 2000 -500 1500 0 -20 2000 1500 ;\n"
                              "FLY 2000 -500 1500 0 -20 2000 500 900 0 -20 1000 "
                              "\"long.webp\" ;\n")});
  ASSERT_TRUE(child.started());
  // Waits for the note announcing the long flight; the frames are never all drawn.
  EXPECT_TRUE(child.waitForOutput("fogviewer: note: FLY: 1000 frames into ", true, 300));
  // SIGINT ends the run early, and finish collects what the program printed up to then.
  child.sendSignal(SIGINT);
  const ProcessResult stopped = child.finish();
  // The time estimate was printed before the stop, and stopping left no movie behind.
  EXPECT_NE(stopped.err.find("long.webp will take about "), std::string::npos) << stopped.err;
  EXPECT_FALSE(exists("long.webp"));
}

// ------------------------------------------------------------ bad scripts

TEST_F(FogViewer, BadScriptStopsAtItsLineAndKeepsWhatWasWritten) {
  struct Case {
    const char *name;
    const char *script;
    int line;
    const char *says;
    bool renderedFirst; // the RENDER on line 1 ran before the error
  };
  const Case cases[] = {
      {"a line that does not read stops the script before anything runs",
       "RENDER \"kept.png\" ;\nVIEW 0 0 100 0 0 32 32 ;\nVIEW 0 0 100 0 0 32 32\n", 3,
       "missing ';'", false},
      // Names, argument counts and kinds are checked before anything runs too.
      {"an unknown command", "RENDER \"kept.png\" ;\nSHOUT \"hello\" ;\n", 2, "unknown command",
       false},
      {"a missing fog file",
       "RENDER \"kept.png\" ;\n\n# a comment\nADDFEATURELAYER \"Mist\" \"missing.fog\" ;\n", 4,
       "missing.fog", true},
      {"a number that is not one", "RENDER \"kept.png\" ;\nVIEW 0 0 high 0 0 32 32 ;\n", 2,
       "expected a number for argument 3, got high", false},
      {"a layer that is not there", "RENDER \"kept.png\" ;\nSAVE 2 ;\n", 2,
       "no layer at position 2", true},
      {"a fog file of three numbers",
       "RENDER \"kept.png\" ;\nADDFEATURELAYER \"Mist\" \"short.fog\" ;\n", 2,
       "\"short.fog\" is not a fog file", true},
      {"a fog file without a name", "RENDER \"kept.png\" ;\nADDFEATURELAYER \"Mist\" \"\" ;\n", 2,
       "a file name must not be empty", true},
      {"a fog file of words", "RENDER \"kept.png\" ;\nADDFEATURELAYER \"Mist\" \"words.fog\" ;\n",
       2, "\"words.fog\" is not a fog file", true},
      {"a height map that is not a picture",
       "RENDER \"kept.png\" ;\nTERRAIN HEIGHTMAP \"bad.fvs\" 10 10 0 1 ;\n", 2, "not a PNG file",
       true},
      {"a flight that looks straight up",
       "RENDER \"kept.png\" ;\nFLY 0 0 100 0 0 0 0 100 0 90 2 \"f.webp\" ;\n", 2,
       "the pitch must lie between -90 and 90", true},
      {"a flight of no frames",
       "RENDER \"kept.png\" ;\nFLY 0 0 100 0 0 0 0 100 0 0 0 \"f.webp\" ;\n", 2,
       "expected a whole number from 1 to 10000 for the frames", true},
      {"a flight too fast to show",
       "RENDER \"kept.png\" ;\nFLY 0 0 100 0 0 0 0 100 0 0 2 \"f.webp\" 5 ;\n", 2,
       "for the milliseconds per frame", true},
      // So no flight's frame reaches the 16383 pixels a WebP frame holds.
      {"a window wider than a view is drawn",
       "RENDER \"kept.png\" ;\nVIEW 0 0 100 0 0 16384 32 ;\nFLY 0 0 100 0 0 0 0 90 0 0 2 "
       "\"f.webp\" ;\n",
       2, "expected a whole number from 1 to 4096 for the width", true},
  };
  // These are files for the fog-file cases: three numbers, too few for a fog file, and words
  // instead of numbers.
  dir.write("short.fog", "1 2 3\n");
  dir.write("words.fog", "bottom 1\ntop 2\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // kept.png is removed before each case so that an earlier case's picture cannot pass as this
    // one's.
    std::filesystem::remove(dir.file("kept.png"));
    const ProgramRun run = runScript(dir, "bad.fvs", c.script);
    EXPECT_EQ(run.status, 1);
    const std::string where = "bad.fvs:" + std::to_string(c.line) + ": ";
    // The message must follow the "bad.fvs:<line>: " prefix, and searching from `at` ties the text
    // to that line.
    const std::size_t at = run.err.find(where);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.says, at), std::string::npos) << run.err;
    EXPECT_EQ(exists("kept.png"), c.renderedFirst);
    if (c.renderedFirst) {
      // Output kept from before the error must still be a whole, readable PNG.
      EXPECT_TRUE(readPng(dir.file("kept.png")));
    }
  }
}

// Each frame of a flight should equal the still rendered at the matching view. Frames go evenly
// from the first view to the last, both ends included.
TEST_F(FogViewer, AFlightIsTheStillsOfTheViewsAlongItsLine) {
  // From above a red slab (100..150) down into it, turning and pitching up:
  // the ends and the middle of the flight, each also rendered as a still.
  const ProgramRun run =
      runScript(dir, "fly.fvs",
                "TERRAIN PROCEDURAL 1000 1000 100 200 ;\n"
                "MENU \"New Mist Layer...\" \"red.fog\" ;\n"
                "POPUP 1 \"Properties...\" ;\n"
                "FIELD 1 \"density\" \"0.25\" ;\n"
                "FIELD 1 \"red\" \"1\" ;\n"
                "FIELD 1 \"green\" \"0\" ;\n"
                "FIELD 1 \"blue\" \"0\" ;\n"
                "PRESS 1 \"Apply\" ;\n"
                "VIEW 500 -3000 140 0 20 48 32 ;\n"
                "FLY 500 -3000 500 0 -10 500 -3000 140 0 20 2 \"two.webp\" 250 ;\n"
                "FLY 500 -3000 500 0 -10 500 -3000 140 10 20 3 \"three.webp\" ;\n"
                "WRITESESSION \"session.fvs\" ;\n"
                "VIEW 500 -3000 500 0 -10 48 32 ;\n"
                "RENDER \"from.png\" ;\n"
                "VIEW 500 -3000 140 0 20 48 32 ;\n"
                "RENDER \"to.png\" ;\n"
                "VIEW 500 -3000 140 10 20 48 32 ;\n"
                "RENDER \"turned.png\" ;\n"
                "VIEW 500 -3000 320 5 5 48 32 ;\n"
                "RENDER \"middle.png\" ;\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("wrote " + dir.file("two.webp") + "\n"), std::string::npos) << run.out;
  std::vector<Picture> still;
  for (const char *name : {"from.png", "to.png", "turned.png", "middle.png"}) {
    std::optional<Picture> picture = readPng(dir.file(name));
    ASSERT_TRUE(picture) << name;
    still.push_back(std::move(*picture));
  }
  // The ends differ, so a flight that stood still would be caught.
  ASSERT_NE(still[0].rgb, still[1].rgb);

  // frames lists which still each frame must equal. In three.webp the middle view (500, -3000,
  // 320, heading 5, pitch 5) lies half way between the first view at 500 m, heading 0, pitch -10
  // and the last at 140 m, heading 10, pitch 20.
  const struct {
    const char *file;
    std::vector<size_t> frames; // the stills, in order
    int frameMs;
  } flights[] = {{"two.webp", {0, 1}, 250}, {"three.webp", {0, 3, 2}, 100}};
  for (const auto &f : flights) {
    SCOPED_TRACE(f.file);
    const WebpRead movie = readWebpAnimation(file(f.file));
    ASSERT_TRUE(movie.ok());
    EXPECT_EQ(movie.width, 48);
    EXPECT_EQ(movie.height, 32);
    // A loop count of 0 means the movie repeats without end.
    EXPECT_EQ(movie.loopCount, 0u);
    ASSERT_EQ(movie.frames.size(), f.frames.size());
    for (size_t i = 0; i < f.frames.size(); ++i) {
      EXPECT_TRUE(movie.frames[i].rgb == still[f.frames[i]].rgb) << "frame " << i;
      // endMs is cumulative: two.webp's frames end at 250 and 500 ms, and three.webp, given no
      // speed, ends at 100, 200 and 300.
      EXPECT_EQ(movie.frames[i].endMs, int(i + 1) * f.frameMs) << "frame " << i;
    }
  }
  // A flight changes neither the view nor the session written.
  const std::string session = file("session.fvs");
  // The session keeps the VIEW set before the flights, and no FLY line is written.
  EXPECT_NE(session.find("\nVIEW 500 -3000 140 0 20 48 32 ;\n"), std::string::npos) << session;
  EXPECT_EQ(session.find("FLY"), std::string::npos) << session;
}

// A fog file saved before a failing command stays as it was saved.
TEST_F(FogViewer, ASavedFogFileSurvivesALaterError) {
  const ProgramRun run = runScript(dir, "late.fvs",
                                   "MENU \"New Mist Layer...\" \"kept.fog\" ;\n"
                                   "SAVE 1 ;\n"
                                   "POPUP 1 \"Properties...\" ;\n"
                                   "FIELD 1 \"density\" \"0.9\" ;\n"
                                   "PRESS 1 \"Apply\" ;\n"
                                   "PRESS 1 \"Explode\" ;\n",
                                   "--no");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("late.fvs:6: PRESS: no button \"Explode\""), std::string::npos) << run.err;
  // The change after the save was not saved (the answer was no); the saved
  // file is intact.
  EXPECT_EQ(file("kept.fog"),
            "100.000000\n500.000000\n0.600000\n0.600000\n0.600000\n0.100000\n15.000000\n");
}

} // namespace
