// pixel_rays.h - the camera's pixel rays for a whole picture, with the parts
// that depend only on the column or only on the row worked out once: each
// ray is the one PixelCamera::rayThrough gives, to the bit.
#pragma once

#include <cstdint>
#include <vector>

#include "camera.h"

namespace fogrender {

class PixelRays {
 public:
  explicit PixelRays(const PixelCamera &camera);

  Ray through(int32_t column, int32_t row) const {
    const Vec3 &across = columns_[size_t(column)];
    const Vec3 &up = rows_[size_t(row)];
    // The sums in the order the rotation is applied: right, up, then back.
    const Vec3 world{across.x + up.x + back_.x, across.y + up.y + back_.y,
                     across.z + up.z + back_.z};
    return Ray{eye_, normalized(world)};
  }

 private:
  Vec3 eye_;
  Vec3 back_;                 // the view's -1 depth along the back axis
  std::vector<Vec3> columns_; // each column's offset along the right axis
  std::vector<Vec3> rows_;    // each row's offset along the up axis
};

} // namespace fogrender
