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
#include <cstring>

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

// What a sample without an instance shows, as dlmTextureProcedure gives it.
constexpr TextureColor kClear = {0.0f, 0.0f, 0.0f, 255.0f};

bool stopRequested(PreviewAbortTest abortTest) {
  return abortTest && abortTest() != 0;
}

// The u,v sample of the preview material, the steps between pixels, and
// where each row's planes lie in the buffer.
class PreviewGrid {
 public:
  PreviewGrid(uint8_t *image, int32_t width, int32_t height)
      : image_(image),
        width_(width),
        stepU_(static_cast<float>(double(textureModuleDescription.previewExtentU) / width)),
        stepV_(static_cast<float>(double(textureModuleDescription.previewExtentV) / height)) {
    sample_.flags = SAMPLE_UV;
    sample_.windowId = 0;
    sample_.materialId = kPreviewMaterialId;
  }

  // The sample of the next pixel: u and v are accumulated in single
  // precision, as the host's previews are.
  const TextureSample &sampleAt(float u, float v) {
    sample_.u = u;
    sample_.v = v;
    return sample_;
  }
  float stepU() const { return stepU_; }
  float stepV() const { return stepV_; }

  void put(int32_t row, int32_t column, const TextureColor &color) const {
    uint8_t *red = image_ + 3 * size_t(width_) * size_t(row);
    red[column] = previewByte(color.red);
    red[width_ + column] = previewByte(color.green);
    red[2 * size_t(width_) + column] = previewByte(color.blue);
  }

 private:
  uint8_t *image_;
  int32_t width_;
  float stepU_;
  float stepV_;
  TextureSample sample_{};
};

// Up to FOG_SHADE_BATCH_MAX pixels gathered for shading together. Each
// pixel's sample frame runs as it is added; the shading waits for the batch.
// The pixels' blocks are copied, so that whatever a later frame does to the
// instance cannot reach an earlier pixel, and a copy serves every following
// pixel whose block is unchanged.
class PreviewBatch {
 public:
  void clear() {
    pixels_ = 0;
    items_ = 0;
    blocks_ = 0;
    lastSource_ = nullptr;
  }

  int pixels() const { return pixels_; }

  void add(const TextureSample &sample) {
    FogShadeItem &item = item_[items_];
    // A sample whose frame fails is clear, as dlmTextureProcedure gives it.
    FogTextureParams *params =
        guardEntry(nullptr, [&] { return textureSample_prepare(&sample, item.point, &item.time); });
    if (!params) {
      itemOf_[pixels_++] = -1;
      return;
    }
    // The clamps land in the instance's block now, as shading it would.
    clampFogParams(*params);
    item.params = copyOf(params);
    itemOf_[pixels_++] = items_++;
  }

  void shade() { shadeFogItems(item_, colors_, items_); }

  const TextureColor &color(int pixel) const {
    return itemOf_[pixel] < 0 ? kClear : colors_[itemOf_[pixel]];
  }

 private:
  const FogTextureParams *copyOf(const FogTextureParams *params) {
    FogTextureParams *last = blocks_ > 0 ? &block_[blocks_ - 1] : nullptr;
    // The copies take the padding along, so equal bytes are an equal block;
    // padding that differs only costs a fresh copy.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (last && params == lastSource_ && std::memcmp(params, last, sizeof *last) == 0) return last;
    std::memcpy(&block_[blocks_], params, sizeof *params);
    lastSource_ = params;
    return &block_[blocks_++];
  }

  FogShadeItem item_[FOG_SHADE_BATCH_MAX];
  TextureColor colors_[FOG_SHADE_BATCH_MAX];
  int itemOf_[FOG_SHADE_BATCH_MAX]; // item of each pixel, -1 for a clear one
  FogTextureParams block_[FOG_SHADE_BATCH_MAX];
  const FogTextureParams *lastSource_ = nullptr;
  int pixels_ = 0;
  int items_ = 0;
  int blocks_ = 0;
};

// Returns 0 when every pixel was drawn, PREVIEW_ABORTED when the abort test
// stopped the picture. The picture is what one dlmTextureProcedure per pixel
// would draw, shaded FOG_SHADE_BATCH_MAX pixels at a time. Each pixel still
// gets its abort test and its sample's frame (instance, clock, time, point;
// every host call) in order; only the shading waits for the batch, and it
// calls the host for nothing. A stop shades and writes only the pixels
// before the stopping one.
int32_t drawPicture(uint8_t *image, int32_t width, int32_t height, PreviewAbortTest abortTest) {
  PreviewGrid grid(image, width, height);
  PreviewBatch batch;
  float v = 0.0f;
  for (int32_t row = 0; row < height; ++row) {
    float u = 0.0f;
    for (int32_t start = 0; start < width; start += batch.pixels()) {
      const int32_t end = width - start > FOG_SHADE_BATCH_MAX ? start + FOG_SHADE_BATCH_MAX : width;
      batch.clear();
      bool stopped = false;
      for (int32_t column = start; column < end; ++column) {
        stopped = stopRequested(abortTest);
        if (stopped) break;
        batch.add(grid.sampleAt(u, v));
        u = u + grid.stepU();
      }
      batch.shade();
      for (int k = 0; k < batch.pixels(); ++k) grid.put(row, start + k, batch.color(k));
      if (stopped) return PREVIEW_ABORTED;
    }
    v = v + grid.stepV();
  }
  return 0;
}

} // namespace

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
    return drawPicture(image, width, height, abortTest);
  });
}
