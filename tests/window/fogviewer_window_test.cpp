// fogviewer --window as a user runs it, under a virtual X server: closing
// the window with a changed layer asks in the window and saves on "Yes", a
// failed save is shown once and ends the program with status 1, a plug-in
// that does not load is shown in the window, and without a display the
// program says so in one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "subprocess.h"
#include "temp_dir.h"
#include "virtual_display.h"

namespace {

// The centre of the first row's Save button, in window pixels.
constexpr int kSaveX = 310, kSaveY = 104;
constexpr int kWait = 120; // seconds any one step may take, sanitizers included

std::string changedLayerScript(const std::string &file) {
  return "TERRAIN PROCEDURAL 4000 4000 100 900 ;\n"
         "MENU \"New Mist Layer...\" \"" +
         file +
         "\" ;\n"
         "POPUP 1 \"Properties...\" ;\n"
         "FIELD 1 \"density\" \"0.3\" ;\n"
         "PRESS 1 \"Apply\" ;\n"
         "PRESS 1 \"Close\" ;\n"
         "VIEW 2600 -1700 1700 -12 -27 480 360 ;\n";
}

int linesHolding(const std::string &text, const std::string &part) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
  return count;
}

class FogviewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.ok());
    ASSERT_TRUE(dir.ok());
  }

  // Waits for the program's window and gives it the keyboard.
  std::string windowOf() {
    const std::string id = waitForWindow("fogviewer", kWait);
    if (!id.empty()) xdotool({"windowfocus", "--sync", id});
    return id;
  }

  VirtualDisplay display;
  TempDir dir;
};

TEST_F(FogviewerWindowTest, ClosingAsksInTheWindowAndYesSavesTheLayer) {
  const std::string script = dir.write("changed.fvs", changedLayerScript("a.fog"));
  Subprocess viewer({FOG_VIEWER_PROGRAM, "--out", dir.path().string(), "--window", script});
  ASSERT_FALSE(windowOf().empty());
  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  ASSERT_TRUE(viewer.waitForOutput("fogviewer: asking \"Save Mist Layer a.fog?\"", false, kWait))
      << viewer.errorsSoFar();
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.fog")));
  ASSERT_TRUE(xdotool({"key", "y"}));
  const ProcessResult result = viewer.finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("\"Save Mist Layer a.fog?\" answered Yes"), std::string::npos);
  // Bottom, top, red, green, blue, density, planes.
  std::istringstream fog(TempDir::read(dir.file("a.fog")));
  std::vector<double> numbers;
  for (double n = 0; fog >> n;) numbers.push_back(n);
  ASSERT_EQ(numbers.size(), 7u);
  EXPECT_EQ(numbers[5], 0.3);
}

TEST_F(FogviewerWindowTest, AFailedSaveIsShownOnceAndTheExitStatusIsOne) {
  const std::string script = dir.write("unwritable.fvs", changedLayerScript("missing/b.fog"));
  Subprocess viewer({FOG_VIEWER_PROGRAM, "--out", dir.path().string(), "--window", script});
  const std::string id = windowOf();
  ASSERT_FALSE(id.empty());
  // The row's Save button: the plug-in reports the failure, the window shows it.
  ASSERT_TRUE(xdotool(
      {"mousemove", "--window", id, std::to_string(kSaveX), std::to_string(kSaveY), "click", "1"}));
  ASSERT_TRUE(viewer.waitForOutput("b.fog", true, kWait));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  ASSERT_TRUE(
      viewer.waitForOutput("fogviewer: asking \"Save Mist Layer missing/b.fog?\"", false, kWait))
      << viewer.errorsSoFar();
  ASSERT_TRUE(xdotool({"key", "y"}));
  ASSERT_TRUE(viewer.waitForOutput("were not saved", true, kWait));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  const ProcessResult result = viewer.finish();
  EXPECT_EQ(result.exitCode, 1);
  // Each of the two failures told once: the Save press and the close.
  EXPECT_EQ(linesHolding(result.err, "b.fog"), 2) << result.err;
  EXPECT_EQ(linesHolding(result.err, "the changes to layer \"b\" were not saved"), 1) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST_F(FogviewerWindowTest, APlugInThatDoesNotLoadIsShownInTheWindow) {
  Subprocess viewer({FOG_VIEWER_PROGRAM, "--out", dir.path().string(), "--plugin-dir",
                     dir.path().string(), "--window"});
  ASSERT_FALSE(windowOf().empty());
  ASSERT_TRUE(viewer.waitForOutput("fog.so", true, kWait));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  const ProcessResult result = viewer.finish();
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.signal, 0);
}

TEST(FogviewerWithoutDisplay, SaysSoInOneLine) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const char *old = std::getenv("DISPLAY");
  const std::string kept = old != nullptr ? old : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const ProcessResult result =
      runProcess({FOG_VIEWER_PROGRAM, "--out", dir.path().string(), "--window"});
  if (old != nullptr) setenv("DISPLAY", kept.c_str(), 1);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "fogviewer: no display: fogviewer --window needs an X or Wayland display; without "
            "--window it renders to files\n");
  EXPECT_EQ(result.out, "");
  // Nothing of the demo was written.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
