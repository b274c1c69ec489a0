// scene_renderer.h - draws the viewer's window with OpenGL, off screen: a sky
// graded by the elevation angle of each row, the lit terrain as a block
// whose sides go below the lowest ground, and then every shown layer of the
// stack, bottom first, through its draw slot with the real eye position.
//
// Everything is drawn in the scene's coordinates plus its origin offset, the
// same offset the plug-in adds to its fog vertices; the viewpoint handed to
// the layers is in scene coordinates, so its z is the eye elevation that the
// layer compares with its own elevations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dem_grid.h"
#include "offscreen_context.h"
#include "terrain.h"
#include "view.h"
#include "viewer_host.h"

namespace fogviewer {

// The terrain's triangles as drawn: the lit ground and the block's sides,
// in GL coordinates (the scene's plus its origin offset). A window that
// draws the same terrain in every frame makes it once.
struct TerrainMesh {
  std::vector<double> vertices;  // x, y, z
  std::vector<float> colours;    // red, green, blue
  std::vector<uint32_t> indices; // triangles
};

// The mesh of `terrain` for the scene's present origin offset, drawn with at
// most `maxVertices` vertices on its surface.
TerrainMesh makeTerrainMesh(const Terrain &terrain, Scene *scene, int64_t maxVertices);

// Draws one frame into the GL context current on this thread, whichever it
// is (the off-screen one of render, or a window's), in its lower left
// view.width x view.height pixels: sky, terrain, then every shown layer. The
// scene's window size must already be the view's, and `mesh` made from this
// terrain and the scene's present origin offset.
void drawScene(const Terrain &terrain, const TerrainMesh &mesh, const View &view, Scene *scene);

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer &) = delete;
  SceneRenderer &operator=(const SceneRenderer &) = delete;

  // Renders the scene as seen from `view` into `image` (view.width x
  // view.height). False, with the reason in `error`, when no GL context of
  // that size could be made. The scene's window size must already be the
  // view's, since a layer asks the scene for it while it draws.
  bool render(const Terrain &terrain, const View &view, Scene *scene, viewergl::RgbImage &image,
              std::string &error);

  // The most vertices the terrain's surface is drawn with; a terrain with
  // more samples is drawn from every second (third, ...) one.
  void setMaxVertices(int64_t maxVertices) { maxVertices_ = maxVertices; }
  int64_t maxVertices() const { return maxVertices_; }

  // Drops the off-screen context (the next render makes a new one), so that
  // a window's context of another API can be made current on the thread.
  void releaseContext();

 private:
  std::unique_ptr<viewergl::OffscreenContext> context_;
  int64_t maxVertices_ = fogdem::kDefaultMaxVertices;
};

} // namespace fogviewer
