// main.cpp - fogviewer, the stand-in scene viewer as a program: reads its
// options, loads the Mist layer plug-in, and runs the command scripts it is
// given (or its built-in demo session) in one session, in the --out folder.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command_script.h"
#include "dem_grid.h"
#include "demo_session.h"
#include "interrupt.h"
#include "layer_plugin.h"
#include "program_folder.h"
#include "questions.h"
#include "ui_control.h"
#include "viewer_control.h"
#include "viewer_session.h"
#include "viewer_window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitUsage = 2;
// The terrain's mesh lives in memory several times over while it is drawn
// (samples, vertices, colours, triangles): about 100 bytes a vertex.
constexpr int64_t kMostTerrainVertices = 50'000'000;

struct Options {
  std::vector<std::string> scripts;
  std::string out = ".";
  std::string pluginDir;
  bool earlier = false;
  bool yes = false;
  bool no = false;
  bool printDemo = false;
  int64_t terrainVertices = fogdem::kDefaultMaxVertices;
  bool window = false;
  bool noVsync = false;
};

struct LoadedScript {
  std::string name; // as given, for messages
  std::vector<fogviewer::Command> commands;
};

// The window's view of the demo: the valley from above the fog.
constexpr char kWindowDemoView[] = "VIEW 2600 -1700 1700 -12 -27 1280 720 ;";

// The demo session as the window opens on it: its terrain and its layers,
// made and edited as the demo makes them, but nothing written (no SAVE, no
// pictures, no session script), and the valley seen from above the fog in
// a window of 1280 x 720. The layers are changed and unsaved, so closing
// the window asks whether to save each.
void keepForWindow(std::vector<fogviewer::Command> &commands) {
  static const char *const kWriting[] = {"SAVE", "RENDER", "STACK", "WRITESESSION", "FLY", "VIEW"};
  std::erase_if(commands, [](const fogviewer::Command &command) {
    return std::find(std::begin(kWriting), std::end(kWriting), command.name) != std::end(kWriting);
  });
  fogviewer::ScriptError ignored;
  fogviewer::parseScript(kWindowDemoView, commands, ignored);
}

// Reads and parses every script before anything runs, so that a script
// with a typing error changes nothing at all.
bool loadScripts(const Options &options, std::vector<LoadedScript> &loaded) {
  if (options.scripts.empty()) {
    LoadedScript demo{fogviewer::kDemoSessionName, {}};
    fogviewer::ScriptError error;
    if (!fogviewer::parseScript(fogviewer::kDemoSession, demo.commands, error)) {
      std::fprintf(stderr, "fogviewer: %s:%d: %s\n", demo.name.c_str(), error.line,
                   error.message.c_str());
      return false;
    }
    if (options.window) keepForWindow(demo.commands);
    loaded.push_back(std::move(demo));
    return true;
  }
  for (const std::string &name : options.scripts) {
    std::string text;
    std::string error;
    if (!fogviewer::readScriptFile(name, text, error)) {
      std::fprintf(stderr, "fogviewer: %s\n", error.c_str());
      return false;
    }
    LoadedScript script{name, {}};
    fogviewer::ScriptError parseError;
    if (!fogviewer::parseScript(text, script.commands, parseError)) {
      std::fprintf(stderr, "fogviewer: %s:%d: %s\n", name.c_str(), parseError.line,
                   parseError.message.c_str());
      return false;
    }
    loaded.push_back(std::move(script));
  }
  // Every command is checked before the first runs, so that a mistake in a
  // later script changes nothing either.
  for (const LoadedScript &script : loaded) {
    for (const fogviewer::Command &command : script.commands) {
      std::string error;
      if (!fogviewer::ViewerSession::accepts(command, error)) {
        std::fprintf(stderr, "fogviewer: %s:%d: %s: %s\n", script.name.c_str(), command.line,
                     command.name.c_str(), error.c_str());
        return false;
      }
    }
  }
  return true;
}

// The plug-in's folder, made absolute before the session moves into the
// --out folder: paths on the command line are the caller's.
fs::path pluginFolder(const Options &options) {
  std::string pluginDir = options.pluginDir;
  if (pluginDir.empty()) {
    pluginDir = besideProgram(options.earlier ? FOGVIEWER_EARLIER_PLUGIN_DIR : FOGVIEWER_PLUGIN_DIR)
                    .string();
  }
  std::error_code ignored;
  return fs::absolute(pluginDir, ignored);
}

// Makes the --out folder when missing and works in it; false after saying
// why not.
bool enterOutFolder(const std::string &out) {
  std::error_code failure;
  fs::create_directories(out, failure);
  if (failure) {
    std::fprintf(stderr, "fogviewer: cannot make the folder %s: %s\n", out.c_str(),
                 failure.message().c_str());
    return false;
  }
  fs::current_path(out, failure);
  if (failure) {
    std::fprintf(stderr, "fogviewer: cannot work in %s: %s\n", out.c_str(),
                 failure.message().c_str());
    return false;
  }
  return true;
}

// The session on the loaded plug-in: the scripts in order, then the window
// when asked for, else every changed layer offered for saving.
int runSession(const fogviewer::LayerPlugin &plugin, const std::vector<LoadedScript> &scripts,
               const Options &options, fogwindow::AppWindow *window,
               const fogviewer::WindowChoices &choices) {
  const std::string outputLabel = options.out == "." ? "" : options.out;
  fogviewer::ViewerSession session(plugin, outputLabel);
  if (!session.ready()) {
    std::fprintf(stderr, "fogviewer: the viewer could not make its scene\n");
    return 1;
  }
  session.setMaxTerrainVertices(options.terrainVertices);
  bool ran = true;
  for (const LoadedScript &script : scripts) {
    ran = session.run(script.name, script.commands);
    if (!ran) break;
  }
  if (ran && window) return fogviewer::runViewerWindow(*window, session, choices);
  // Changed layers are offered for saving however the scripts ended.
  const bool saved = session.closeLayers();
  return ran && saved ? 0 : 1;
}

int run(const Options &options) {
  if (options.printDemo) {
    std::fputs(fogviewer::kDemoSession, stdout);
    return 0;
  }
  std::vector<LoadedScript> scripts;
  if (!loadScripts(options, scripts)) return 1;
  const fs::path plugins = pluginFolder(options);
  if (!enterOutFolder(options.out)) return 1;

  // Without a display the user learns it before anything runs.
  const fogviewer::WindowChoices choices{!options.noVsync, !options.yes && !options.no};
  std::unique_ptr<fogwindow::AppWindow> window;
  if (options.window) {
    window = fogviewer::openViewerWindow(choices);
    if (!window) return 1;
  }

  // Every error the viewer shows is told once, by this program.
  viewerhost::setErrorEcho(false);
  viewerhost::setResourceSearchPath({(plugins / "resources").string()});
  fogviewer::installAnswerPolicy(options.yes  ? fogviewer::AnswerPolicy::Yes
                                 : options.no ? fogviewer::AnswerPolicy::No
                                              : fogviewer::AnswerPolicy::Ask);
  std::string error;
  const std::optional<fogviewer::LayerPlugin> plugin =
      fogviewer::loadLayerPlugin(plugins.string(), "fog", error);
  if (!plugin && window) {
    // The window still opens, on the built-in valley, and tells why.
    std::fprintf(stderr, "fogviewer: %s\n", error.c_str());
    const fogviewer::LayerPlugin none;
    fogviewer::ViewerSession session(none, "");
    if (!session.ready()) return 1;
    return fogviewer::runViewerWindow(*window, session, choices,
                                      "The layer plug-in could not be loaded: " + error);
  }
  if (!plugin) {
    std::fprintf(stderr, "fogviewer: %s\n", error.c_str());
    return 1;
  }
  std::printf("fogviewer: layer plug-in %s\n", plugin->path.c_str());
  return runSession(*plugin, scripts, options, window.get(), choices);
}

// The options, their help and their checks.
void addOptions(CLI::App &app, Options &options) {
  app.add_option("scripts", options.scripts,
                 "Command scripts, run in order in one session (none: the built-in demo)");
  app.add_option("-o,--out", options.out,
                 "Folder the session works in (made when missing): relative file names in "
                 "scripts are read and written there")
      ->capture_default_str();
  CLI::Option *pluginDir = app.add_option("--plugin-dir", options.pluginDir,
                                          "Folder holding fog.so and its resources/ (default: " +
                                              besideProgram(FOGVIEWER_PLUGIN_DIR).string() + ")");
  app.add_flag("--earlier", options.earlier,
               "Load the earlier build of the plug-in (" +
                   besideProgram(FOGVIEWER_EARLIER_PLUGIN_DIR).string() + ")")
      ->excludes(pluginDir);
  CLI::Option *yes = app.add_flag("--yes", options.yes,
                                  "Answer yes to every question (such as saving a changed layer)");
  app.add_flag("--no", options.no, "Answer no to every question")->excludes(yes);
  app.add_flag("--print-demo", options.printDemo, "Print the built-in demo session and exit");
  app.add_option("--terrain-vertices", options.terrainVertices,
                 "The most vertices of the terrain's mesh: a larger elevation model is read "
                 "at a lower resolution, a larger height map drawn thinned out")
      ->check(CLI::Range(fogdem::kLeastMaxVertices, kMostTerrainVertices))
      ->capture_default_str();
  CLI::Option *window = app.add_flag(
      "--window", options.window,
      "Run the scripts, then open a window on their scene to fly through it (without scripts: "
      "the demo's valley and layers, nothing written); needs an X or Wayland display");
  app.add_flag("--no-vsync", options.noVsync,
               "Let the window draw as fast as it can instead of with the display's refresh")
      ->needs(window);
  app.set_version_flag("--version", "fogviewer " FOG_VERSION);
  app.footer(std::string("Questions are asked on the terminal when neither --yes nor --no is "
                         "given and standard input is one; otherwise they are answered no.\n\n") +
             fogviewer::kCommandHelp);
}

} // namespace

int main(int argc, char **argv) try {
  Options options;
  CLI::App app{
      "fogviewer - the stand-in scene viewer. It loads the Mist layer plug-in "
      "(fog.so) from its folder and runs command scripts against a terrain scene: "
      "layers are opened, made and edited through the plug-in's menus and "
      "properties frame, views are rendered with OpenGL off screen to PNG, and the "
      "session can be written back as a script. Without a script it runs its "
      "built-in demo session."};
  addOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    // Help and version end well; any other mistake on the command line is a
    // usage error, exit status 2.
    return app.exit(e) == 0 ? 0 : kExitUsage;
  }
  fogviewer::stopOnInterrupt();
  return run(options);
} catch (const std::exception &e) {
  std::fprintf(stderr, "fogviewer: internal error: %s\n", e.what());
  return 1;
}
