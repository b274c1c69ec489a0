// fogviewer's window driven by real X input under a virtual X server, in the
// test's own process: what the window shows against the headless RENDER of
// the same view, flying by held keys, the properties frame reached from a
// row's popup, and a row's check box.
#include "viewer_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "command_script.h"
#include "flight_controls.h"
#include "layer_plugin.h"
#include "png_read.h"
#include "stack_panel.h"
#include "temp_dir.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_session.h"
#include "virtual_display.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the panels put things, in window pixels (Dear ImGui's default style
// and font): the centre of row i's icon and of its check box, the offset of
// a popup's item k from the click that opened it, and the density field and
// Apply button of the first properties frame.
constexpr int kRowPitch = 73;
int iconY(int row) {
  return 70 + kRowPitch * row;
}
constexpr int kIconX = 165;
int checkBoxY(int row) {
  return 55 + kRowPitch * row;
}
constexpr int kCheckBoxX = 17;
constexpr int kPopupItemDx = 50;
int popupItemDy(int item) {
  return 35 + 17 * item;
}
constexpr int kPropertiesItem = 4;
constexpr int kDensityX = 590, kDensityY = 72;
constexpr int kApplyX = 385, kApplyY = 260;

// The part of the window no panel covers: right of the stack panel, between
// the menu bar and the status line.
struct Region {
  int left, top, right, bottom;
};
Region sceneRegion(int width, int height) {
  return {static_cast<int>(fogviewer::kStackPanelWidth) + 2, 22, width, height - 28};
}

const char kScript[] = R"(TERRAIN PROCEDURAL 4000 4000 100 900 ;
MENU "New Mist Layer..." "valley.fog" ;
POPUP 1 "Properties..." ;
FIELD 1 "density" "0.15" ;
FIELD 1 "top" "380" ;
PRESS 1 "Apply" ;
PRESS 1 "Close" ;
VIEW 2350 150 250 -20 4 640 400 ;
)";

class ViewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sharedVirtualDisplay().ok());
    ASSERT_TRUE(dir.ok());
    old = fs::current_path();
    fs::current_path(dir.path());
    const fs::path pluginFolder = fs::path(FOG_VIEWER_PLUGIN).parent_path();
    viewerhost::setErrorEcho(false);
    viewerhost::setResourceSearchPath({(pluginFolder / "resources").string()});
    static std::optional<fogviewer::LayerPlugin> loaded;
    std::string error;
    if (!loaded) loaded = fogviewer::loadLayerPlugin(pluginFolder.string(), "fog", error);
    ASSERT_TRUE(loaded) << error;
    session = std::make_unique<fogviewer::ViewerSession>(*loaded, "");
    ASSERT_TRUE(session->ready());
    run(kScript);
  }

  void TearDown() override {
    viewer.reset();
    window.reset();
    if (session) session->closeLayers();
    session.reset();
    if (!old.empty()) fs::current_path(old);
  }

  void run(const std::string &script) {
    std::vector<fogviewer::Command> commands;
    fogviewer::ScriptError error;
    ASSERT_TRUE(fogviewer::parseScript(script, commands, error)) << error.message;
    ASSERT_TRUE(session->run("test", commands));
  }

  // The headless RENDER of the session's view as it stands.
  PngRgb headless() {
    viewergl::RgbImage image;
    std::string error;
    EXPECT_TRUE(session->renderer().render(session->terrain(), session->view(), session->scene(),
                                           image, error))
        << error;
    return PngRgb{image.width, image.height, image.pixels};
  }

  void openWindow() {
    // One GL context current on the thread at a time: the off-screen one of
    // the headless renders goes first.
    session->renderer().releaseContext();
    window = fogviewer::openViewerWindow({false, true});
    ASSERT_NE(window, nullptr);
    viewer = std::make_unique<fogviewer::ViewerWindow>(*window, *session,
                                                       fogviewer::WindowChoices{false, true});
    viewer->show();
    frames(3);
    id = waitForWindow("fogviewer");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id}));
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) viewer->step();
  }

  // Runs frames until `done` holds; false after `seconds` without.
  bool framesUntil(const std::function<bool()> &done, int seconds = 60) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (Clock::now() > deadline) return false;
      viewer->step();
    }
    return true;
  }

  void click(int x, int y, int button = 1) {
    ASSERT_TRUE(xdotool({"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click",
                         std::to_string(button)}));
    // A move, a press and a release, one a frame, and a frame for what they did.
    frames(8);
  }

  // F12, and the screenshot it writes.
  PngRgb screenshot() {
    const std::string name = "fogviewer_00" + std::to_string(++shots) + ".png";
    EXPECT_TRUE(xdotool({"key", "F12"}));
    EXPECT_TRUE(framesUntil([&] { return fs::exists(name); }));
    return readPngRgb(name);
  }

  FeatureLayer *topLayer() { return viewerhost::layerStack(session->scene()).at(0).layer; }

  double density() {
    double value = -1.0;
    ErrorReport ignored = nullptr;
    topLayer()->methods->attributesGet(topLayer(), &ignored, 1, &value, 0);
    return value;
  }

  TempDir dir;
  fs::path old;
  std::unique_ptr<fogviewer::ViewerSession> session;
  std::unique_ptr<fogwindow::AppWindow> window;
  std::unique_ptr<fogviewer::ViewerWindow> viewer;
  std::string id;
  int shots = 0;
};

// Pixels of the region where the two pictures differ by more than `tolerance`
// in any channel.
int differing(const PngRgb &a, const PngRgb &b, const Region &r, int tolerance = 0) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const auto p = a.at(x, y);
      const auto q = b.at(x, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - int(q[c])) > tolerance) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

TEST_F(ViewerWindowTest, DrawsWhatRenderDrawsAndTheCheckBoxHidesTheFog) {
  // From inside the slab: planes on the hillside, the tint elsewhere, so the
  // stencil buffer is in use.
  const PngRgb shown = headless();
  run("LAYERVISIBLE 1 0 ;");
  const PngRgb hidden = headless();
  run("LAYERVISIBLE 1 1 ;");
  const Region region = sceneRegion(shown.width, shown.height);
  ASSERT_GT(differing(shown, hidden, region), 10000) << "the fog must show in the picture";

  openWindow();
  const PngRgb first = screenshot();
  ASSERT_EQ(first.width, shown.width);
  ASSERT_EQ(first.height, shown.height);
  EXPECT_EQ(differing(first, shown, region), 0);

  click(kCheckBoxX, checkBoxY(0));
  ASSERT_TRUE(framesUntil([&] { return !viewerhost::layerStack(session->scene()).at(0).shown; }));
  const PngRgb unchecked = screenshot();
  EXPECT_EQ(differing(unchecked, hidden, region), 0);
}

TEST_F(ViewerWindowTest, AHeldKeyMovesTheEyeBySpeedTimesTime) {
  openWindow();
  const fogviewer::View before = viewer->view();
  const double speed = viewer->speed();
  EXPECT_DOUBLE_EQ(speed, std::hypot(4000.0, 4000.0) / 20.0);

  // The key is down at some moment of each xdotool call; the window sees a
  // change up to a frame late.
  double longestFrame = 0.0;
  const auto beforeDown = Clock::now();
  ASSERT_TRUE(xdotool({"keydown", "w"}));
  const auto afterDown = Clock::now();
  while (Clock::now() - afterDown < std::chrono::milliseconds(1200)) {
    const auto start = Clock::now();
    viewer->step();
    longestFrame =
        std::max(longestFrame, std::chrono::duration<double>(Clock::now() - start).count());
  }
  const auto beforeUp = Clock::now();
  ASSERT_TRUE(xdotool({"keyup", "w"}));
  const auto afterUp = Clock::now();
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  const double shortest = seconds(beforeUp - afterDown) - 2.0 * longestFrame;
  const double longest = seconds(afterUp - beforeDown) + 2.0 * longestFrame;
  frames(6);
  const fogviewer::View after = viewer->view();
  frames(6);
  EXPECT_EQ(viewer->view().x, after.x) << "the eye stops when the key is let go";

  // Level, along the heading, speed times the time held.
  EXPECT_EQ(after.z, before.z);
  const double dx = after.x - before.x, dy = after.y - before.y;
  const double heading = std::atan2(dx, dy) * 180.0 / 3.14159265358979323846;
  EXPECT_NEAR(heading, before.heading, 1e-6);
  EXPECT_GE(std::hypot(dx, dy), speed * shortest);
  EXPECT_LE(std::hypot(dx, dy), speed * longest);
}

TEST_F(ViewerWindowTest, ThePropertiesFrameFromARowsPopupChangesTheLayer) {
  openWindow();
  const PngRgb before = screenshot();
  click(kIconX, iconY(0), 3);
  click(kIconX + kPopupItemDx, iconY(0) + popupItemDy(kPropertiesItem));
  const std::vector<UikPart *> frames = viewerhost::displayedFramesFor(topLayer());
  ASSERT_EQ(frames.size(), 1u) << "Properties... opens the layer's frame";
  EXPECT_EQ(viewerhost::fieldText(frames[0], "density"), "0.15");

  click(kDensityX, kDensityY);
  ASSERT_TRUE(xdotool({"type", "--delay", "50", "0.45"}));
  this->frames(12);
  EXPECT_EQ(viewerhost::fieldText(frames[0], "density"), "0.45");
  EXPECT_EQ(density(), 0.15) << "typing alone changes nothing";
  click(kApplyX, kApplyY);
  ASSERT_TRUE(framesUntil([&] { return density() == 0.45; }));
  const PngRgb after = screenshot();
  const Region region = sceneRegion(before.width, before.height);
  EXPECT_GT(differing(before, after, {region.left, 290, region.right, region.bottom}), 1000)
      << "the denser fog shows (below the frame)";
}

} // namespace
