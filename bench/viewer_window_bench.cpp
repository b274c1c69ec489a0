// viewer_window_bench.cpp - what fogviewer's window costs a frame against a
// headless RENDER of the same view: the demo's two Mist layers (both shown),
// a fixed flight from above the valley down into the slab, 1280 x 720,
// without vsync. Prints the mean and 95th-percentile frame time of each, the
// ratio of the means, and the longest window frame against the median (a
// stall shows there). Without DISPLAY it starts its own virtual X server.
//
// The headless time is the scene drawn off screen and read back, as RENDER
// does before it encodes the PNG file; the window's is one pass of its loop:
// events, the scene, the panels, the swap.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "command_script.h"
#include "flight.h"
#include "layer_plugin.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_session.h"
#include "viewer_window.h"
#include "virtual_display.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 120;
constexpr int kWarmUp = 5;

const char kSession[] = R"(TERRAIN PROCEDURAL 4000 4000 100 900 ;
MENU "New Mist Layer..." "valley.fog" ;
POPUP 1 "Properties..." ;
FIELD 1 "density" "0.12" ;
FIELD 1 "planes" "16" ;
FIELD 1 "top" "380" ;
FIELD 1 "bottom" "100" ;
PRESS 1 "Apply" ;
PRESS 1 "Close" ;
MENU "New Mist Layer..." "haze.fog" ;
POPUP 1 "Properties..." ;
FIELD 1 "density" "0.05" ;
FIELD 1 "planes" "6" ;
FIELD 1 "top" "900" ;
FIELD 1 "bottom" "700" ;
PRESS 1 "Apply" ;
PRESS 1 "Close" ;
VIEW 2600 -1700 1700 -12 -27 1280 720 ;
)";

struct Figures {
  double mean = 0.0;
  double p95 = 0.0;
  double median = 0.0;
  double longest = 0.0;
};

Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Figures f;
  f.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  f.p95 = ms[static_cast<std::size_t>(0.95 * static_cast<double>(ms.size() - 1))];
  f.median = ms[ms.size() / 2];
  f.longest = ms.back();
  return f;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main() {
  std::unique_ptr<VirtualDisplay> server;
  if (std::getenv("DISPLAY") == nullptr) {
    server = std::make_unique<VirtualDisplay>("1400x900x24");
    if (!server->ok()) {
      std::fprintf(stderr, "viewer_window_bench: no display and no Xvfb\n");
      return 1;
    }
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fog_window_bench";
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  const std::filesystem::path pluginFolder = std::filesystem::path(FOG_VIEWER_PLUGIN).parent_path();
  viewerhost::setErrorEcho(false);
  viewerhost::setResourceSearchPath({(pluginFolder / "resources").string()});
  viewerhost::setAnswerCallback({});
  std::string error;
  const auto plugin = fogviewer::loadLayerPlugin(pluginFolder.string(), "fog", error);
  if (!plugin) {
    std::fprintf(stderr, "viewer_window_bench: %s\n", error.c_str());
    return 1;
  }
  fogviewer::ViewerSession session(*plugin, "");
  std::vector<fogviewer::Command> commands;
  fogviewer::ScriptError parseError;
  if (!fogviewer::parseScript(kSession, commands, parseError) || !session.run("bench", commands))
    return 1;

  const fogviewer::View from = session.view();
  fogviewer::View to = from;
  to.x = 2350;
  to.y = 150;
  to.z = 250;
  to.heading = -20;
  to.pitch = 4;
  std::vector<fogviewer::View> path;
  for (int i = 0; i < kFrames; ++i) path.push_back(fogviewer::flightView(from, to, i, kFrames));

  std::vector<double> headless;
  for (int i = -kWarmUp; i < kFrames; ++i) {
    viewergl::RgbImage image;
    const auto start = Clock::now();
    if (!session.renderer().render(session.terrain(), path[std::max(i, 0)], session.scene(), image,
                                   error)) {
      std::fprintf(stderr, "viewer_window_bench: %s\n", error.c_str());
      return 1;
    }
    if (i >= 0) headless.push_back(msSince(start));
  }
  session.renderer().releaseContext();

  const fogviewer::WindowChoices choices{false, false};
  std::unique_ptr<fogwindow::AppWindow> window = fogviewer::openViewerWindow(choices);
  if (!window) return 1;
  std::vector<double> windowed;
  {
    fogviewer::ViewerWindow viewer(*window, session, choices);
    viewer.show();
    for (int i = -kWarmUp; i < kFrames; ++i) {
      viewer.moveEye(path[std::max(i, 0)]);
      const auto start = Clock::now();
      viewer.step();
      if (i >= 0) windowed.push_back(msSince(start));
    }
  }
  viewerhost::queueAnswer(false);
  viewerhost::queueAnswer(false);
  session.closeLayers();

  const Figures h = figures(headless);
  const Figures w = figures(windowed);
  std::printf("viewer window, %d frames at 1280x720, two Mist layers, no vsync\n", kFrames);
  std::printf("  headless RENDER (draw + read back): mean %.1f ms, 95th percentile %.1f ms\n",
              h.mean, h.p95);
  std::printf(
      "  window frame (events, scene, panels, swap): mean %.1f ms, 95th percentile %.1f ms\n",
      w.mean, w.p95);
  std::printf("  window / headless (means): %.2f\n", w.mean / h.mean);
  std::printf("  longest window frame / median: %.2f (%.1f / %.1f ms)\n", w.longest / w.median,
              w.longest, w.median);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return 0;
}
