// swatch.h - the material editor's sample object: one sphere standing on a
// checkered ground plane, ray cast by the renderer's own caster, every
// surface pixel shaded through the texture module as the scene's pixels are.
// The window shows it and "fogrender swatch" writes it, the same bytes.
//
// The swatch is built to the scale of the scene (the sphere is ten master
// units across, about one pattern unit at the scene's pattern scale), so
// one fog material, with one map, serves both pictures.
#pragma once

#include <cstdint>

#include "camera.h"
#include "fog_render.h"
#include "scene.h"
#include "texture_module.h"

namespace fogrender {

// Small enough to be shaded in one process well within a frame on a
// 2-core machine (about 65,000 samples).
inline constexpr int32_t kSwatchWidth = 256;
inline constexpr int32_t kSwatchHeight = 256;

Scene swatchScene();
PixelCamera swatchCamera();

// Makes `camera` the view of the scene's window and forgets the module's
// prepared transforms, so that the next sample prepares its view afresh;
// the swatch and the scene take turns in the one window.
void useCamera(const TextureModule &module, const PixelCamera &camera);

// Renders the swatch with the fog material the host holds, at the clock
// the host shows. False when Ctrl-C stopped it.
bool renderSwatch(const TextureModule &module, RgbImage &image);

} // namespace fogrender
