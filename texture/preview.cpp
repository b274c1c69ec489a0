// preview.cpp - dlmTextureDisplay: the material editor's picture of the fog.
//
// The picture always shows the module's defaults: while it draws, the active
// parameter block is pointed at the defaults so that the preview instance
// (material id -1, map 1, no name), made on the first preview, copies them.
// Everything the picture changes besides that instance (the active block,
// the host's user-abort handling) is restored on every way out.
#include "preview.h"

#include <emmintrin.h>

#include <bit>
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

  // The red byte of the pixel; its green lies one row width on, its blue two.
  uint8_t *redOf(int32_t row, int32_t column) const {
    return image_ + 3 * size_t(width_) * size_t(row) + size_t(column);
  }
  int32_t width() const { return width_; }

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
// pixel whose block is unchanged. Neighbours that share a copy and a time
// form a run, shaded together in the lanes.
class PreviewBatch {
 public:
  void clear() {
    pixels_ = 0;
    runs_ = 0;
    blocks_ = 0;
    lastSource_ = nullptr;
  }

  int pixels() const { return pixels_; }

  void add(const TextureSample &sample) {
    const int pixel = pixels_++;
    float point[3];
    double time = 0.0;
    // A sample whose frame fails is clear, as dlmTextureProcedure gives it.
    FogTextureParams *params =
        guardEntry(nullptr, [&] { return textureSample_prepare(&sample, point, &time); });
    if (!params) {
      red_[pixel] = 0.0f;
      green_[pixel] = 0.0f;
      blue_[pixel] = 0.0f;
      return;
    }
    const FogTextureParams *block = clampedCopyOf(params);
    x_[pixel] = point[0];
    y_[pixel] = point[1];
    z_[pixel] = point[2];
    Run *last = runs_ > 0 ? &run_[runs_ - 1] : nullptr;
    if (last && last->block == block && last->start + last->count == pixel &&
        std::bit_cast<uint64_t>(last->time) == std::bit_cast<uint64_t>(time)) {
      ++last->count;
    } else {
      run_[runs_++] = Run{block, time, pixel, 1};
    }
  }

  void shade() {
    for (int r = 0; r < runs_; ++r) {
      const Run &run = run_[r];
      const FogLanePoints points = {x_ + run.start, y_ + run.start, z_ + run.start};
      FogLaneColors colors = {
          red_ + run.start, green_ + run.start, blue_ + run.start, transparency_ + run.start, {}};
      shadeFogRun(*run.block, run.time, points, run.count, colors);
    }
  }

  // The bytes of the batch's pixels, from the red byte of its first one.
  void write(uint8_t *red, int32_t width) const {
    writeBytes(red_, red);
    writeBytes(green_, red + width);
    writeBytes(blue_, red + 2 * size_t(width));
  }

 private:
  struct Run {
    const FogTextureParams *block;
    double time;
    int start;
    int count;
  };

  // previewByte of each pixel's component, four at a time: the larger of
  // the component and 0 is 0 for a NaN, and every value left between 0 and
  // 255 truncates to its byte.
  void writeBytes(const float *components, uint8_t *bytes) const {
    int k = 0;
    for (; k + 4 <= pixels_; k += 4) {
      __m128 c = _mm_max_ps(_mm_loadu_ps(components + k), _mm_setzero_ps());
      c = _mm_min_ps(c, _mm_set1_ps(255.0f));
      const __m128i words = _mm_cvttps_epi32(c);
      const __m128i halves = _mm_packs_epi32(words, words);
      const __m128i packed = _mm_packus_epi16(halves, halves);
      const int32_t four = _mm_cvtsi128_si32(packed);
      std::memcpy(bytes + k, &four, sizeof four);
    }
    for (; k < pixels_; ++k) bytes[k] = previewByte(components[k]);
  }

  // Whether two blocks hold the same bytes, padding included: the copies
  // take the padding along, so equal bytes are an equal block; padding that
  // differs only costs a fresh copy.
  static bool sameBytes(const FogTextureParams &a, const FogTextureParams &b) {
    constexpr size_t kPiece = sizeof(__m128i);
    static_assert(sizeof a >= kPiece);
    const auto *bytesOfA = reinterpret_cast<const unsigned char *>(&a);
    const auto *bytesOfB = reinterpret_cast<const unsigned char *>(&b);
    const auto equalAt = [&](size_t i) {
      return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytesOfA + i)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytesOfB + i)));
    };
    // The last piece ends with the block, overlapping the one before it.
    __m128i equal = equalAt(sizeof a - kPiece);
    for (size_t i = 0; i + kPiece < sizeof a; i += kPiece) equal = _mm_and_si128(equal, equalAt(i));
    return _mm_movemask_epi8(equal) == 0xFFFF;
  }

  // The pixel's block with the clamps in it, which land in the instance's
  // block now, as shading it would. A block that still holds the bytes of
  // the last copy is clamped already, and shares that copy.
  const FogTextureParams *clampedCopyOf(FogTextureParams *params) {
    FogTextureParams *last = blocks_ > 0 ? &block_[blocks_ - 1] : nullptr;
    if (last && params == lastSource_ && sameBytes(*params, *last)) return last;
    clampFogParams(*params);
    std::memcpy(&block_[blocks_], params, sizeof *params);
    lastSource_ = params;
    return &block_[blocks_++];
  }

  float x_[FOG_SHADE_BATCH_MAX];
  float y_[FOG_SHADE_BATCH_MAX];
  float z_[FOG_SHADE_BATCH_MAX];
  float red_[FOG_SHADE_BATCH_MAX];
  float green_[FOG_SHADE_BATCH_MAX];
  float blue_[FOG_SHADE_BATCH_MAX];
  float transparency_[FOG_SHADE_BATCH_MAX];
  Run run_[FOG_SHADE_BATCH_MAX];
  FogTextureParams block_[FOG_SHADE_BATCH_MAX];
  const FogTextureParams *lastSource_ = nullptr;
  int pixels_ = 0;
  int runs_ = 0;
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
      batch.write(grid.redOf(row, start), grid.width());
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
