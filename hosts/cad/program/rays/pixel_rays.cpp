// pixel_rays.cpp - the column and row parts of the camera's pixel rays.
#include "pixel_rays.h"

namespace fogrender {

PixelRays::PixelRays(const PixelCamera &camera) : eye_(camera.eye()) {
  const auto &r = camera.rotation();
  // The -1 is the view depth that rayThrough uses, applied to the back axis.
  const double depth = -1.0;
  back_ = {depth * r[6], depth * r[7], depth * r[8]};
  columns_.reserve(size_t(camera.width()));
  // Each product is the same one rayThrough forms, so through() only adds three precomputed
  // vectors and gets identical bits.
  for (int32_t column = 0; column < camera.width(); ++column) {
    const double x = camera.viewX(column);
    columns_.push_back({x * r[0], x * r[1], x * r[2]});
  }
  rows_.reserve(size_t(camera.height()));
  for (int32_t row = 0; row < camera.height(); ++row) {
    const double y = camera.viewY(row);
    rows_.push_back({y * r[3], y * r[4], y * r[5]});
  }
}

} // namespace fogrender
