// swatch.cpp - the sample object's scene and camera.
#include "swatch.h"

#include "cad_world.h"

namespace fogrender {
namespace {

constexpr double kSphereRadius = 5.0;
constexpr double kGroundHalfSize = 60.0;
constexpr double kTileSize = 4.0;

} // namespace

Scene swatchScene() {
  // The centre is raised by the radius along z, and the radius of 5 makes the sphere ten units
  // across.
  std::vector<Sphere> spheres = {{{0.0, 0.0, kSphereRadius}, kSphereRadius, {0.80, 0.30, 0.22}}};
  return Scene(kGroundHalfSize, kTileSize, std::move(spheres), {}, {-0.45, -0.55, 0.70});
}

PixelCamera swatchCamera() {
  CameraPlacement placement;
  placement.eye = {6.0, -21.0, 11.0};
  placement.target = {0.0, 0.0, 4.0};
  placement.fovYDegrees = 42.0;
  return PixelCamera(placement, kSwatchWidth, kSwatchHeight);
}

void useCamera(const TextureModule &module, const PixelCamera &camera) {
  installView(camera);
  module.resetTransform();
}

bool renderSwatch(const TextureModule &module, RgbImage &image) {
  // Built once on the first call and reused; the camera is installed on every call, since the
  // progressive scene also uses the window.
  static const Scene scene = swatchScene();
  const PixelCamera camera = swatchCamera();
  useCamera(module, camera);
  // Replaced before rendering, so after a stop `image` holds a partial picture, which
  // EditorSession::updateSwatch drops.
  image = RgbImage(camera.width(), camera.height());
  return renderFogRows(module, scene, camera, SampleKind::ViewPoint, 0, camera.height(), image);
}

} // namespace fogrender
