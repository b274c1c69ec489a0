// camera.cpp - view axes, pixel rays and the screen-to-view matrix.
#include "camera.h"

#include <cmath>
#include <numbers>

namespace fogrender {

PixelCamera::PixelCamera(const CameraPlacement &placement, int32_t width, int32_t height)
    : width_(width), height_(height), eye_(placement.eye) {
  const Vec3 forward = normalized(placement.target - placement.eye);
  // The right axis is forward × world z, which is zero when the camera looks straight up or down;
  // then y is used instead. For forward (0, 0, -1), the y fallback gives (1, 0, 0).
  Vec3 right = cross(forward, Vec3{0.0, 0.0, 1.0});
  if (length(right) < 1e-9) right = cross(forward, Vec3{0.0, 1.0, 0.0});
  right = normalized(right);
  // Right and forward are unit length and perpendicular, so up comes out unit length without
  // normalizing.
  const Vec3 up = cross(right, forward);
  const Vec3 back = -forward;
  // The rows are right, up and back, so a world offset multiplied by them gives view coordinates,
  // with the camera looking along view -z.
  rotation_ = {right.x, right.y, right.z, up.x, up.y, up.z, back.x, back.y, back.z};

  // Half the vertical field in radians: degrees × π / 180 / 2. For 50°, it is 25°, and its tangent
  // is about 0.4663.
  const double halfAngle = placement.fovYDegrees * std::numbers::pi / 360.0;
  tanHalfY_ = static_cast<float>(std::tan(halfAngle));
  // The horizontal extent is the vertical one scaled by the aspect ratio: at 640×480, 0.4663 × 4/3
  // ≈ 0.6217.
  tanHalfX_ = static_cast<float>(tanHalfY_ * width / height);
}

double PixelCamera::viewX(int32_t column) const {
  // This maps the pixel centre to -1..1 across the screen: column 0 of 640 gives (0.5 - 320) ×
  // 2/640 ≈ -0.998.
  const double ndcX = (screenX(column) - width_ * 0.5) * (2.0 / width_);
  return ndcX * tanHalfX_;
}

double PixelCamera::viewY(int32_t row) const {
  // Because screenY counts from the bottom, row 0 lands near +1, at the top of the view.
  const double ndcY = (screenY(row) - height_ * 0.5) * (2.0 / height_);
  return ndcY * tanHalfY_;
}

Ray PixelCamera::rayThrough(int32_t column, int32_t row) const {
  // This is the view-space direction at depth 1. It is taken to world space as x·right + y·up +
  // z·back, which uses the rotation's rows as columns.
  const Vec3 view{viewX(column), viewY(row), -1.0};
  const auto &r = rotation_;
  const Vec3 world{view.x * r[0] + view.y * r[3] + view.z * r[6],
                   view.x * r[1] + view.y * r[4] + view.z * r[7],
                   view.x * r[2] + view.y * r[5] + view.z * r[8]};
  return Ray{eye_, normalized(world)};
}

std::array<float, 16> PixelCamera::screenToView() const {
  const auto tx = static_cast<float>(tanHalfX_);
  // Scaling e·w by the half extents gives view x and y. For example, the right edge (e = 1) at
  // depth 10 lies 10·tx across.
  const auto ty = static_cast<float>(tanHalfY_);
  // The depth coordinate is not needed: the weight is the depth itself, and
  // the point lies on the -z side of the view.
  return {tx,   0.0f, 0.0f,  0.0f, //
          0.0f, ty,   0.0f,  0.0f, //
          0.0f, 0.0f, 0.0f,  0.0f, //
          0.0f, 0.0f, -1.0f, 0.0f};
}

} // namespace fogrender
