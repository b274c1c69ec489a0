// preview.cpp - dlmTextureDisplay: the material editor's picture of the fog.
//
// The picture always shows the module's defaults: while it draws, the active
// parameter block is pointed at the defaults so that the preview instance
// (material id -1, map 1, no name), made on the first preview, copies them.
// Everything the picture changes besides that instance (the active block,
// the host's user-abort handling) is restored on every way out.
#include "preview.h"

#include <cmath>
#include <cstddef>

#include "entry_guard.h"
#include "entry_points.h"
#include "fog_params.h"
#include "fog_shading.h"
#include "instance_cache.h"
#include "scope_exit.h"

namespace {

constexpr int32_t kPreviewMaterialId = -1;
constexpr int32_t kPreviewMapNumber = 1;
constexpr int32_t kCommandQueue = 0;
constexpr int32_t kCommandFlags = 1;

FogTextureParams *previewInstance() {
  FogTextureParams *params = textureInstance_find(kPreviewMaterialId, kPreviewMapNumber);
  return params ? params : textureInstance_create(kPreviewMaterialId, kPreviewMapNumber, "");
}

void tellHostPictureEnded() {
  if (textureModuleDescription.dialogMode != 0) {
    xelDialog_cmdNumberQueue(kCommandQueue, XEL_CMD_TEXTURE_PREVIEW_DONE,
                             textureModuleDescription.textureName, kCommandFlags);
  }
}

bool batchedPreview = true;

// What a sample without an instance shows, as dlmTextureProcedure gives it.
constexpr TextureColor kClear = {0.0f, 0.0f, 0.0f, 255.0f};

// Returns 0 when every pixel was drawn, PREVIEW_ABORTED when the abort test
// stopped the picture. One dlmTextureProcedure per pixel.
int32_t drawPicturePerPixel(uint8_t *image, int32_t width, int32_t height,
                            PreviewAbortTest abortTest) {
  TextureSample sample{};
  sample.flags = SAMPLE_UV;
  sample.windowId = 0;
  sample.materialId = kPreviewMaterialId;

  const size_t rowBytes = 3 * size_t(width);
  const float stepU = static_cast<float>(double(textureModuleDescription.previewExtentU) / width);
  const float stepV = static_cast<float>(double(textureModuleDescription.previewExtentV) / height);
  float v = 0.0f;
  for (int32_t row = 0; row < height; ++row) {
    uint8_t *red = image + rowBytes * size_t(row);
    uint8_t *green = red + width;
    uint8_t *blue = green + width;
    float u = 0.0f;
    for (int32_t column = 0; column < width; ++column) {
      if (abortTest && abortTest() != 0) return PREVIEW_ABORTED;
      sample.u = u;
      sample.v = v;
      TextureColor color{};
      dlmTextureProcedure(&color, &sample);
      red[column] = previewByte(color.red);
      green[column] = previewByte(color.green);
      blue[column] = previewByte(color.blue);
      u = u + stepU; // accumulated in single precision, as the host's previews are
    }
    v = v + stepV;
  }
  return 0;
}

// The same picture, shaded FOG_SHADE_BATCH_MAX pixels at a time. Each pixel
// still gets its abort test and its sample's frame (instance, clock, time,
// point; every host call) in order; only the shading waits for the batch,
// and it calls the host for nothing. A stop shades and writes only the
// pixels before the stopping one.
int32_t drawPictureBatched(uint8_t *image, int32_t width, int32_t height,
                           PreviewAbortTest abortTest) {
  TextureSample sample{};
  sample.flags = SAMPLE_UV;
  sample.windowId = 0;
  sample.materialId = kPreviewMaterialId;

  const size_t rowBytes = 3 * size_t(width);
  const float stepU = static_cast<float>(double(textureModuleDescription.previewExtentU) / width);
  const float stepV = static_cast<float>(double(textureModuleDescription.previewExtentV) / height);
  FogShadeJob jobs[FOG_SHADE_BATCH_MAX];
  TextureColor shaded[FOG_SHADE_BATCH_MAX];
  int shadedIndex[FOG_SHADE_BATCH_MAX]; // job of each pixel, -1 for a clear one
  float v = 0.0f;
  for (int32_t row = 0; row < height; ++row) {
    uint8_t *red = image + rowBytes * size_t(row);
    uint8_t *green = red + width;
    uint8_t *blue = green + width;
    float u = 0.0f;
    for (int32_t start = 0; start < width;) {
      bool stopped = false;
      int pixels = 0;
      int jobCount = 0;
      for (; pixels < FOG_SHADE_BATCH_MAX && start + pixels < width; ++pixels) {
        if (abortTest && abortTest() != 0) {
          stopped = true;
          break;
        }
        sample.u = u;
        sample.v = v;
        FogShadeJob &job = jobs[jobCount];
        // A sample whose frame fails is clear, as dlmTextureProcedure gives it.
        FogTextureParams *params = guardEntry(
            nullptr, [&] { return textureSample_prepare(&sample, job.point, &job.time); });
        if (params) {
          // The clamps land in the instance's block now, as shading it would.
          clampFogParams(*params);
          job.params = *params;
          shadedIndex[pixels] = jobCount++;
        } else {
          shadedIndex[pixels] = -1;
        }
        u = u + stepU; // accumulated in single precision, as the host's previews are
      }
      shadeFogBatch(jobs, shaded, jobCount);
      for (int k = 0; k < pixels; ++k) {
        const TextureColor &color = shadedIndex[k] < 0 ? kClear : shaded[shadedIndex[k]];
        red[start + k] = previewByte(color.red);
        green[start + k] = previewByte(color.green);
        blue[start + k] = previewByte(color.blue);
      }
      if (stopped) return PREVIEW_ABORTED;
      start += pixels;
    }
    v = v + stepV;
  }
  return 0;
}

} // namespace

void previewSetBatched(bool batched) {
  batchedPreview = batched;
}

uint8_t previewByte(float component) {
  if (component > 255.0f) return 255;
  if (!(component >= 0.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(component));
}

int32_t dlmTextureDisplay(uint8_t *image, int32_t *size, PreviewAbortTest abortTest) noexcept {
  return guardEntry(PREVIEW_ABORTED, [&] {
    textureModule_ensureSetUp(0);
    const TextureModuleDescription &module = textureModuleDescription;
    if (!image) {
      if (size) {
        size[0] = module.defaultImageWidth;
        size[1] = module.defaultImageHeight;
      }
      return 0;
    }
    const int32_t width = size && size[0] > 0 ? size[0] : module.defaultImageWidth;
    const int32_t height = size && size[1] > 0 ? size[1] : module.defaultImageHeight;

    // Put back in reverse order on every way out, a failure included: the
    // host's abort handling, then the host is told, then the active block.
    const FogTextureParams *remembered = fogParams_pointActiveAt(&fogParamDefaults);
    const ScopeExit restoreActive([remembered] { fogParams_pointActiveAt(remembered); });
    const ScopeExit tellEnded([] { tellHostPictureEnded(); });
    // Without its instance every pixel would have to be made from a material
    // while the defaults are active; the picture is not drawn and not
    // reported as complete.
    if (!previewInstance()) return PREVIEW_ABORTED;

    xelSystem_userAbortEnable(0);
    const ScopeExit abortHandlingBackOn([] { xelSystem_userAbortEnable(1); });
    return batchedPreview ? drawPictureBatched(image, width, height, abortTest)
                          : drawPicturePerPixel(image, width, height, abortTest);
  });
}
