// progressive_scene.h - the scene of "fogrender scene" with the material on
// its surfaces, rendered a little at a time so that the window stays
// responsive: first every 8th pixel of every 8th row, each filling its
// 8 x 8 block, then 4, 2, and at last every pixel. Each pass is a whole
// picture at a coarser raster (the same view through fewer pixels), so the
// last pass is, byte for byte, the picture "fogrender scene" writes.
#pragma once

#include <cstdint>
#include <functional>

#include "camera.h"
#include "fog_render.h"
#include "scene.h"
#include "texture_module.h"

namespace fogrender {

class ProgressiveScene {
 public:
  ProgressiveScene(const TextureModule &module, int32_t width, int32_t height,
                   const CameraPlacement &placement);

  // Starts again from the coarsest pass (the material or the time changed);
  // the picture keeps showing what it has until the new passes cover it.
  void restart();

  // Renders rows while `goOn` says so (asked before every row); true when
  // the picture changed. Each row is the whole row of its pass.
  bool work(const std::function<bool()> &goOn);

  bool done() const { return block_ == 0; }
  // The side of the blocks the current pass fills; 0 when done.
  int32_t block() const { return block_; }
  const RgbImage &picture() const { return picture_; }

 private:
  void startPass(int32_t block);

  const TextureModule &module_;
  Scene scene_;
  CameraPlacement placement_;
  int32_t width_;
  int32_t height_;
  RgbImage picture_;
  RgbImage pass_; // the current pass's own raster
  int32_t block_ = 0;
  int32_t row_ = 0; // the next row of the pass
};

} // namespace fogrender
