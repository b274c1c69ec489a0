// fog_render.cpp - ray casting, sampling and compositing, pixel by pixel.
#include "fog_render.h"

#include <algorithm>

#include "cad_world.h"
#include "compositing.h"
#include "interrupt.h"
#include "pixel_rays.h"

namespace fogrender {
namespace {

TextureSample sampleFor(const PixelCamera &camera, const Hit &hit, int32_t column, int32_t row,
                        SampleKind kind) {
  TextureSample sample{};
  sample.windowId = kSceneWindow;
  sample.materialId = kFogMaterialId;
  // View offsets are in master units and are scaled to resolution units, the units of the view
  // origin that installView sets.
  const Vec3 view = camera.toView(hit.point) * kUorPerMaster;
  if (kind == SampleKind::ViewPoint) {
    sample.flags = SAMPLE_VIEW_POINT;
    sample.viewPoint[0] = static_cast<float>(view.x);
    sample.viewPoint[1] = static_cast<float>(view.y);
    sample.viewPoint[2] = static_cast<float>(view.z);
  } else {
    // The weight is the depth in front of the eye; the view looks along -z.
    const double depth = -view.z;
    sample.flags = SAMPLE_SCREEN_POINT | SAMPLE_PERSPECTIVE;
    sample.screenPoint[0] = static_cast<float>(camera.screenX(column));
    sample.screenPoint[1] = static_cast<float>(camera.screenY(row));
    // Depth as a fraction of kDepthRange in resolution units, clamped to the 0..1 range that
    // installView sets. A point 24 master units deep gives 24000 / 1e6 = 0.024, and anything
    // beyond 1000 master units reads 1.
    sample.screenPoint[2] =
        static_cast<float>(std::clamp(depth / (kDepthRange * kUorPerMaster), 0.0, 1.0));
    // The weight is the depth in resolution units, so the screen-to-view matrix leads back to the
    // same view point that the ViewPoint form gives.
    sample.screenW = static_cast<float>(depth);
  }
  return sample;
}

} // namespace

std::optional<RgbImage> renderFogScene(const TextureModule &module, const Scene &scene,
                                       const PixelCamera &camera, SampleKind kind,
                                       fogio::ProgressBar *bar, int64_t pixelsBefore) {
  RgbImage image(camera.width(), camera.height());
  int64_t pixels = pixelsBefore;
  // The callback dereferences bar without checking it, so it is only wrapped when a bar is given.
  // It counts a full row of pixels each time.
  const auto rowDone = [&] {
    pixels += camera.width();
    bar->update(pixels);
  };
  if (!renderFogRows(module, scene, camera, kind, 0, camera.height(), image,
                     bar != nullptr ? RowDone(rowDone) : RowDone()))
    return std::nullopt;
  return image;
}

bool renderFogRows(const TextureModule &module, const Scene &scene, const PixelCamera &camera,
                   SampleKind kind, int32_t firstRow, int32_t endRow, RgbImage &image,
                   const RowDone &rowDone) {
  // Ray parts and the eye's intersection terms are worked out once and shared by every primary ray
  // of these rows.
  const PixelRays rays(camera);
  const Scene::Viewpoint eye(scene, camera.eye());
  for (int32_t row = firstRow; row < endRow; ++row) {
    // Ctrl-C is checked once per row, so a stop takes effect within one row and earlier rows stay
    // in the image.
    if (interrupted()) return false;
    for (int32_t column = 0; column < camera.width(); ++column) {
      const Ray ray = rays.through(column, row);
      const std::optional<Hit> hit = scene.intersect(eye, ray.direction);
      if (!hit) {
        // The sky colour runs 0..1, is scaled to 0..255, and is cut to bytes by toByte.
        const Vec3 sky = scene.sky(ray.direction) * 255.0;
        image.set(column, row, {toByte(sky.x), toByte(sky.y), toByte(sky.z)});
        continue;
      }
      const TextureSample sample = sampleFor(camera, *hit, column, row, kind);
      // Zeroed before the module fills it, so any channel the module leaves unset reads as 0.
      TextureColor fog{};
      module.shade(fog, sample);
      // The lit surface colour runs 0..1 and is scaled to the 0..255 range that composite expects.
      image.set(column, row, composite(fog, scene.shade(*hit) * 255.0));
    }
    if (rowDone) rowDone();
  }
  return true;
}

} // namespace fogrender
