// fog_render.h - the renderer's pass over the picture: each pixel's ray is
// cast into the scene, a pixel that meets a surface becomes one
// TextureSample of the fog material, shaded by the texture module and laid
// over the surface's lit colour; a pixel that meets nothing shows the sky.
#pragma once

#include <optional>

#include "camera.h"
#include "rgb_image.h"
#include "scene.h"
#include "texture_module.h"

namespace fogrender {

enum class SampleKind {
  ViewPoint,   // the surface point as offsets from the view origin (UORs)
  ScreenPoint, // the pixel's screen position and depth with a perspective weight
};

// Renders the scene through the camera. The host must hold the fog material
// and the camera's view (cad_world.h). Empty when Ctrl-C stopped it.
std::optional<RgbImage> renderFogScene(const TextureModule &module, const Scene &scene,
                                       const PixelCamera &camera, SampleKind kind);

// Renders rows firstRow .. endRow-1 of the picture into `image` (of the
// camera's size); false when Ctrl-C stopped it.
bool renderFogRows(const TextureModule &module, const Scene &scene, const PixelCamera &camera,
                   SampleKind kind, int32_t firstRow, int32_t endRow, RgbImage &image);

} // namespace fogrender
