// session_writer.cpp - the session script, gathered through the viewer's own
// text stream so that the layers' lines land in the same text, then written
// to its file in one piece.
#include "session_writer.h"

#include "number_text.h"
#include "replace_file.h"
#include "viewer_control.h"

namespace fogviewer {

// A DEM is written by its file, band and exaggeration alone, because demTerrain reads its extent
// and range again from the file. The built-in valley gives "TERRAIN PROCEDURAL 4000 4000 100 900
// ;".
std::string terrainCommand(const Terrain &terrain) {
  std::string line = "TERRAIN ";
  if (terrain.source == Terrain::Source::Dem) {
    return line + "DEM \"" + terrain.heightMapPath + "\" " + std::to_string(terrain.band) + " " +
           numberText(terrain.exaggeration) + " ;";
  }
  if (terrain.source == Terrain::Source::HeightMap) {
    line += "HEIGHTMAP \"" + terrain.heightMapPath + "\" ";
  } else {
    line += "PROCEDURAL ";
  }
  for (double value : {terrain.xSize, terrain.ySize, terrain.lower, terrain.upper})
    line += numberText(value) + " ";
  return line + ";";
}

// numberText writes the shortest form that reads back to the same double, so a replay restores
// exactly this view.
std::string viewCommand(const View &view) {
  std::string line = "VIEW ";
  for (double value : {view.x, view.y, view.z, view.heading, view.pitch})
    line += numberText(value) + " ";
  return line + std::to_string(view.width) + " " + std::to_string(view.height) + " ;";
}

bool writeSessionScript(const std::string &path, const Terrain &terrain, const View &view,
                        Scene *scene, std::string &error) {
  // Everything is gathered in memory first, so the file is replaced only once the whole text, the
  // layers' lines included, is complete.
  HfioFile *file = viewerhost::openTextBuffer();
  if (file == nullptr) {
    error = "cannot write " + path + ": out of memory";
    return false;
  }
  bool written = true;
  const auto line = [&](const std::string &text) {
    // The write comes before the &&, so every line is still attempted after a failure, while
    // `written` stays false.
    written = hfio_Fprintf(file, "%s\n", text.c_str()) >= 0 && written;
  };
  line("# fogviewer session: replay it with fogviewer --out <its folder> <this file>");
  line(terrainCommand(terrain));
  line(viewCommand(view));
  const std::vector<viewerhost::LayerStackEntry> stack = viewerhost::layerStack(scene);
  // The stack is walked from its end to its start. Replaying adds each layer on top, so this
  // rebuilds the same order.
  for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry) {
    FeatureLayer *layer = entry->layer;
    // A layer without a scriptCommandWrite slot is left out of the script.
    if (layer == nullptr || layer->methods == nullptr ||
        layer->methods->scriptCommandWrite == nullptr)
      continue;
    layer->methods->scriptCommandWrite(layer, file);
    // The layer just added is on top of the stack.
    if (!entry->shown) line("LAYERVISIBLE 1 0 ;");
  }
  std::string text;
  // The buffer is closed even when a line failed, so it is always released.
  if (!viewerhost::closeTextBuffer(file, text) || !written) {
    error = "cannot write " + path + ": the session text could not be gathered";
    return false;
  }
  return fogio::replaceFileWith(path, text, error);
}

} // namespace fogviewer
