// The editor's state against the headless program: its swatch, preview and
// scene are the pictures fogrender writes for the same material and time,
// edits reach the module only through the host's material and a cleanup,
// and a stopped preview is never shown.
#include "editor_session.h"

#include <gtest/gtest.h>

#include "cad_control.h"
#include "png_read.h"
#include "subprocess.h"
#include "temp_dir.h"

namespace fogrender {
namespace {

// One module per process, as fogrender holds it: the host keeps its notice
// function, so it is never unloaded.
const TextureModule &textureModule() {
  static const TextureModule *module = [] {
    std::string error;
    std::string dir = FOG_CAD_PLUGIN;
    dir.erase(dir.rfind('/'));
    return TextureModule::load(dir, error).release();
  }();
  return *module;
}

// A picture fogrender writes, read back.
PngRgb programPicture(const TempDir &dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), FOG_RENDER_PROGRAM);
  const ProcessResult result = runProcess(arguments, dir.path().string());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return readPngRgb(dir.file("out.png"));
}

void expectSame(const RgbImage &shown, const PngRgb &written) {
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(shown.width, written.width);
  EXPECT_EQ(shown.height, written.height);
  EXPECT_TRUE(shown.pixels == written.pixels);
}

class EditorSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cadhost::reset();
    ASSERT_TRUE(dir_.ok());
  }
  TempDir dir_;
};

TEST_F(EditorSessionTest, TheSwatchIsTheHeadlessSwatchAsTheMaterialAndTimeChange) {
  EditorSession session(textureModule(), "");
  EXPECT_EQ(session.fields().size(), 12u);
  EXPECT_EQ(session.openProblem(), "");
  ASSERT_TRUE(session.updateSwatch());
  EXPECT_FALSE(session.updateSwatch()); // nothing changed
  expectSame(session.swatch(), programPicture(dir_, {"swatch", "-o", "out.png"}));

  MaterialFileError refused;
  ASSERT_TRUE(session.setValue("fog_minimum_density", "0.45", refused));
  ASSERT_TRUE(session.setValue("fog_drift_speed", "2", refused));
  ASSERT_TRUE(session.setSeconds(1.5));
  // What the host now holds for the material's map is the editor's lines.
  XelMaterial *material = cadhost::findMaterial(1);
  ASSERT_NE(material, nullptr);
  std::string saveError;
  ASSERT_TRUE(session.saveAs(dir_.file("tuned.txt"), saveError)) << saveError;
  ASSERT_TRUE(session.updateSwatch());
  expectSame(session.swatch(),
             programPicture(dir_, {"swatch", "-m", "tuned.txt", "--time", "1.5", "-o", "out.png"}));

  // Refused text: nothing reaches the host and the swatch stays as it is.
  const int32_t lookups = cadhost::callCount("xelMaterial_findFromId");
  const std::string text = session.document().text();
  EXPECT_FALSE(session.setText("fog_minimum_density 0.45\nfog_contrast 1e999\n", refused));
  EXPECT_EQ(refused.line, 2);
  EXPECT_EQ(session.document().text(), text);
  EXPECT_FALSE(session.updateSwatch());
  EXPECT_EQ(cadhost::callCount("xelMaterial_findFromId"), lookups);
  EXPECT_EQ(cadhost::findMaterial(1), material);
}

TEST_F(EditorSessionTest, ANewTextReachesTheModuleThroughTheMapAndACleanup) {
  EditorSession session(textureModule(), "");
  ASSERT_TRUE(session.updateSwatch());
  const RgbImage before = session.swatch();
  const int32_t lookups = cadhost::callCount("xelMaterial_findFromId");
  MaterialFileError refused;
  ASSERT_TRUE(session.setValue("fog_thickness", "0.2", refused));
  ASSERT_TRUE(session.updateSwatch());
  EXPECT_FALSE(session.swatch().pixels == before.pixels);
  // The cache was emptied, so the instance was made again from the host's
  // material: looked up once, for the first sample.
  EXPECT_EQ(cadhost::callCount("xelMaterial_findFromId"), lookups + 1);
  // Going back gives the first picture again.
  ASSERT_TRUE(session.setValue("fog_thickness", "1.000000", refused));
  ASSERT_TRUE(session.updateSwatch());
  EXPECT_TRUE(session.swatch().pixels == before.pixels);
}

TEST_F(EditorSessionTest, AStoppedPreviewIsDrawnAgainAndNeverShown) {
  EditorSession session(textureModule(), "");
  PreviewPicture &preview = session.preview();
  ASSERT_TRUE(preview.wanted());
  // The window must redraw after 1000 pixels: the picture stops at the
  // next one, and what was drawn of it is not shown.
  int64_t pixels = 0;
  const std::function<bool()> redrawAfter1000 = [&] { return ++pixels > 1000; };
  EXPECT_FALSE(preview.draw(redrawAfter1000));
  EXPECT_EQ(preview.abortTests(), 1001);
  EXPECT_EQ(preview.stops(), 1);
  EXPECT_EQ(preview.shown().width, 0);
  EXPECT_TRUE(preview.wanted());
  EXPECT_EQ(cadhost::userAbortLog(), (std::vector<int32_t>{0, 1}));

  const std::function<bool()> never = [] { return false; };
  ASSERT_TRUE(preview.draw(never));
  EXPECT_FALSE(preview.wanted());
  EXPECT_EQ(preview.abortTests(), 1001 + 256 * 256);
  expectSame(preview.shown(), programPicture(dir_, {"preview", "-o", "out.png"}));

  // A change of the material asks for the picture again, as the host's
  // material editor does; it is the module's defaults all the same.
  const RgbImage first = preview.shown();
  MaterialFileError refused;
  ASSERT_TRUE(session.setValue("fog_contrast", "3", refused));
  EXPECT_TRUE(preview.wanted());
  pixels = 0;
  EXPECT_FALSE(preview.draw(redrawAfter1000));
  EXPECT_TRUE(preview.shown().pixels == first.pixels); // the stopped one is not shown
  ASSERT_TRUE(preview.draw(never));
  EXPECT_TRUE(preview.shown().pixels == first.pixels);
}

TEST_F(EditorSessionTest, TheProgressiveSceneEndsAsTheSceneProgramsPicture) {
  const std::string path = dir_.write("m.txt", "fog_contrast 1.7\nfog_swirl_speed 40\n");
  EditorSession session(textureModule(), path);
  ASSERT_TRUE(session.setSeconds(0.75));
  ProgressiveScene &scene = session.scene();
  EXPECT_EQ(scene.block(), 8);
  // The first pass: 30 rows of 8 x 8 blocks, each of one colour.
  int rows = 0;
  ASSERT_TRUE(scene.work([&] { return rows++ < 30; }));
  EXPECT_EQ(scene.block(), 4);
  const RgbImage &coarse = scene.picture();
  for (int32_t y = 0; y < coarse.height; ++y)
    for (int32_t x = 0; x < coarse.width; ++x) {
      const Rgb a = coarse.at(x, y);
      const Rgb b = coarse.at(x / 8 * 8, y / 8 * 8);
      ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << x << "," << y;
    }
  // The swatch may be drawn between rows; the scene goes on unharmed.
  ASSERT_TRUE(session.updateSwatch());
  while (!scene.done()) scene.work([] { return true; });
  expectSame(scene.picture(), programPicture(dir_, {"scene", "-m", "m.txt", "--time", "0.75",
                                                    "--jobs", "1", "-o", "out.png"}));
  scene.restart();
  EXPECT_EQ(scene.block(), 8);
}

TEST_F(EditorSessionTest, AMaterialFileThatCannotBeReadLeavesTheDefaults) {
  const std::string path = dir_.write("bad.txt", "fog_contrast two\n");
  EditorSession session(textureModule(), path);
  EXPECT_NE(session.openProblem().find("bad.txt:1: fog_contrast"), std::string::npos)
      << session.openProblem();
  EXPECT_EQ(session.document().members(), textureModule().defaultParameters());
  for (const ParameterField &field : session.fields())
    EXPECT_EQ(session.valueOf(field), field.defaultValue);
}

} // namespace
} // namespace fogrender
