// progressive_scene.cpp - coarse to fine passes over the scene.
#include "progressive_scene.h"

#include <algorithm>

#include "swatch.h"

namespace fogrender {
namespace {

// Passes run with blocks of 8, 4, 2 and 1; halving 1 gives 0, which ends the work.
constexpr int32_t kCoarsestBlock = 8;

} // namespace

ProgressiveScene::ProgressiveScene(const TextureModule &module, int32_t width, int32_t height,
                                   const CameraPlacement &placement)
    : module_(module),
      scene_(Scene::standard()),
      placement_(placement),
      width_(width),
      height_(height),
      picture_(width, height) {
  restart();
}

void ProgressiveScene::restart() {
  startPass(kCoarsestBlock);
}

void ProgressiveScene::startPass(int32_t block) {
  block_ = block;
  row_ = 0;
  if (block_ == 0) return;
  // Rounded up, so a partial block at the edge still gets a pass pixel: 320 x 240 at block 8 is 40
  // x 30, and a width of 321 gives 41.
  pass_ = RgbImage((width_ + block_ - 1) / block_, (height_ + block_ - 1) / block_);
}

bool ProgressiveScene::work(const std::function<bool()> &goOn) {
  bool changed = false;
  while (block_ != 0 && goOn()) {
    const PixelCamera camera(placement_, pass_.width, pass_.height);
    // Set again before every row, since the swatch may have taken the window between calls.
    useCamera(module_, camera);
    // A stopped row leaves row_ as it is, so it is rendered again next time.
    if (!renderFogRows(module_, scene_, camera, SampleKind::ViewPoint, row_, row_ + 1, pass_))
      return changed;
    // The row's pixels fill their blocks of the picture.
    for (int32_t y = row_ * block_; y < std::min(height_, (row_ + 1) * block_); ++y) {
      for (int32_t x = 0; x < width_; ++x) picture_.set(x, y, pass_.at(x / block_, row_));
    }
    changed = true;
    if (++row_ == pass_.height) startPass(block_ / 2);
  }
  return changed;
}

} // namespace fogrender
