// preview_picture.cpp - drawing the module's preview with a live abort test.
#include "preview_picture.h"

namespace fogrender {
namespace {

constexpr int32_t kPreviewComplete = 0;

// The module's abort test takes no argument: the picture being drawn.
PreviewPicture *drawing = nullptr;

} // namespace

PreviewPicture::PreviewPicture(const TextureModule &module) : module_(module) {
  module_.preferredPreviewSize(width_, height_);
  planar_.resize(size_t(width_) * size_t(height_) * 3);
}

int32_t PreviewPicture::abortTest() {
  if (drawing == nullptr) return 0;
  ++drawing->abortTests_;
  return (*drawing->mustRedraw_)() ? 1 : 0;
}

bool PreviewPicture::draw(const std::function<bool()> &mustRedraw) {
  if (!wanted_ || drawing != nullptr) return false;
  mustRedraw_ = &mustRedraw;
  drawing = this;
  const int32_t result = module_.display(planar_.data(), width_, height_, &abortTest);
  drawing = nullptr;
  mustRedraw_ = nullptr;
  if (result != kPreviewComplete) {
    ++stops_;
    return false;
  }
  wanted_ = false;
  shown_ = fromPlanarRows(planar_, width_, height_);
  return true;
}

} // namespace fogrender
