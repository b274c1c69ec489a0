// viewer_session.h - one session of the viewer: a scene with its terrain and
// view, the layer stack, the stack window, and the commands of the viewer's
// command language run against them.
//
// Commands (a <layer> is a position in the stack, 1 for the top, or the
// layer's label in double quotes):
//   TERRAIN PROCEDURAL [<x size> <y size> <lower> <upper>] ;
//   TERRAIN HEIGHTMAP "<png>" <x size> <y size> <lower> <upper> ;
//   TERRAIN DEM "<raster>" [<band> [<vertical exaggeration>]] ;
//   VIEW <x> <y> <z> <heading> <pitch> <width> <height> ;
//   ADDFEATURELAYER "<type>" "<file>" ["<argument>" ...] ;
//   MENU "<item>" ["<answer>" ...] ;
//   POPUP <layer> "<item>" ["<answer>" ...] ;
//   FIELD <layer> "<field>" "<text>" ;
//   PRESS <layer> "<button>" ;
//   LAYERVISIBLE <layer> 0|1 ;
//   SAVE <layer> ;
//   RENDER "<png>" ;
//   FLY <x1> <y1> <z1> <heading1> <pitch1> <x2> <y2> <z2> <heading2> <pitch2>
//       <frames> "<webp>" [<milliseconds per frame>] ;
//   STACK "<png>" ;
//   WRITESESSION "<script>" ;
#pragma once

#include <string>
#include <vector>

#include "command_script.h"
#include "dem_grid.h"
#include "layer_plugin.h"
#include "scene_renderer.h"
#include "terrain.h"
#include "view.h"

namespace fogviewer {

// The terrain a session starts with.
constexpr TerrainSize kDefaultTerrain = {4000.0, 4000.0, 100.0, 900.0};

// The help text of the command language.
extern const char kCommandHelp[];

class ViewerSession {
 public:
  // `outputLabel` is how the folder files are written to is shown in the
  // lines that name each file written.
  ViewerSession(const LayerPlugin &plugin, std::string outputLabel);
  // Closes every layer (a changed layer asks whether to save it) and the
  // scene.
  ~ViewerSession();
  ViewerSession(const ViewerSession &) = delete;
  ViewerSession &operator=(const ViewerSession &) = delete;

  // Runs the commands in order. At the first that fails, prints
  // "<scriptName>:<line>: <command>: <what went wrong>" and gives false;
  // what earlier commands wrote stays as it is.
  bool run(const std::string &scriptName, const std::vector<Command> &commands);

  // Closes every layer, top first; a changed layer asks whether to save it.
  // False when a save at close failed, after saying on standard error which
  // layer's changes were not saved and why.
  bool closeLayers();

  // Checks a command's name, the number of its arguments and the kind of
  // each (number, layer, text) without running it, as a script is read.
  // False with what is wrong in `error`.
  static bool accepts(const Command &command, std::string &error) {
    return check(command, error) != nullptr;
  }

  // The most vertices a terrain read from an elevation model has, and the
  // most any terrain is drawn with (a larger height map is thinned out).
  void setMaxTerrainVertices(int64_t maxVertices);

  // Whether the session could be set up (a scene and a stack window).
  bool ready() const { return scene_ != nullptr && stackWindow_ != nullptr; }

  // Runs one command as a script line would, without printing anything:
  // false with what went wrong in `error` (an error a plug-in showed while
  // it ran included). For a window that acts through the same commands.
  bool runCommand(const Command &command, std::string &error) { return execute(command, error); }

  // What a window shows and acts on: the scene with its stack, the terrain,
  // the view the scripts set, the plug-in, and the canvas layers draw their
  // stack icons for.
  Scene *scene() const { return scene_; }
  const Terrain &terrain() const { return terrain_; }
  const View &view() const { return view_; }
  const LayerPlugin &plugin() const { return plugin_; }
  UikCanvas *stackWindow() const { return stackWindow_; }
  SceneRenderer &renderer() { return renderer_; }

  // Prints "wrote <path>", the path as the user named the output folder.
  void reportWritten(const std::string &path) const;

 private:
  struct Spec;
  static const Spec kSpecs[];

  static const Spec *check(const Command &command, std::string &error);
  bool execute(const Command &command, std::string &error);

  bool terrainCommand(const Command &command, std::string &error);
  bool demCommand(const Command &command, std::string &error);
  bool viewCommand(const Command &command, std::string &error);
  bool addLayerCommand(const Command &command, std::string &error);
  bool menuCommand(const Command &command, std::string &error);
  bool popupCommand(const Command &command, std::string &error);
  bool fieldCommand(const Command &command, std::string &error);
  bool pressCommand(const Command &command, std::string &error);
  bool layerVisibleCommand(const Command &command, std::string &error);
  bool saveCommand(const Command &command, std::string &error);
  bool renderCommand(const Command &command, std::string &error);
  bool flyCommand(const Command &command, std::string &error);
  bool stackCommand(const Command &command, std::string &error);
  bool writeSessionCommand(const Command &command, std::string &error);

  void setTerrain(Terrain terrain);
  FeatureLayer *layerNamed(const Token &token, std::string &error);

  const LayerPlugin &plugin_;
  std::string outputLabel_;
  Scene *scene_ = nullptr;
  UikDisplay *display_ = nullptr;
  UikCanvas *stackWindow_ = nullptr;
  Terrain terrain_;
  View view_;
  bool viewGiven_ = false; // a VIEW command placed the eye
  int64_t maxTerrainVertices_ = fogdem::kDefaultMaxVertices;
  SceneRenderer renderer_;
};

} // namespace fogviewer
