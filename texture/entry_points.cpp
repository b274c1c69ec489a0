// entry_points.cpp - initialize, dlmTextureCleanup, dlmTextureProcedure and
// the capability record dlmProcInfo.
//
// The frame of dlmTextureProcedure: find the sample's instance (which also
// brings its view transform up to date), bind the animation clock late if the
// instance still waits for it, read the time, form the pattern-space point
// from u,v or from the transform, shade, and hand any NaN back as the one
// quiet NaN.
#include "entry_points.h"

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "animation_clock.h"
#include "entry_guard.h"
#include "fog_params.h"
#include "fog_shading.h"
#include "instance_cache.h"
#include "parameter_text.h"
#include "point_transform.h"
#include "sample_instance.h"

namespace {

// Set at load; cleared once the one-time set-up has run.
bool setUpPending = true;

constexpr int32_t kDefaultImageSize = 256;
constexpr double kPreviewExtent = 0.5;
constexpr char kTextureName[] = "fog";

// What a sample without an instance shows: no fog at all.
void fillClear(TextureColor *color) {
  color->red = 0.0f;
  color->green = 0.0f;
  color->blue = 0.0f;
  color->transparency = 255.0f;
}

// Which NaN arithmetic makes from NaN or infinite operands (its sign and
// payload) is the compiler's choice of operand order, not the formula's. The
// host gets one NaN, the same from every build and at every instruction-set
// level, so that pictures compared or hashed bit for bit across machines
// agree.
void canonicalizeNaNs(TextureColor *color) {
  for (float *component : {&color->red, &color->green, &color->blue, &color->transparency}) {
    if (std::isnan(*component)) *component = std::numeric_limits<float>::quiet_NaN();
  }
}

void shadeSample(TextureColor *color, const TextureSample *sample) {
  float point[3];
  double time = 0.0;
  FogTextureParams *params = textureSample_prepare(sample, point, &time);
  if (!params) {
    fillClear(color);
    return;
  }
  shadeFogPoint(*color, *params, point, time);
}

} // namespace

FogTextureParams *textureSample_prepare(const TextureSample *sample, float point[3], double *time) {
  FogTextureParams *params = textureInstance_forSample(sample);
  if (!params) return nullptr;
  if (params->animated && params->timeSource == &staticZeroTime) animationClock_bindLate(params);
  *time = params->timeSource ? *params->timeSource : 0.0;
  if (params->useUV) {
    point[0] = sample->u;
    // One coordinate at a time, not u and v copied together as the compiler
    // would: a host writes them one at a time and the noise reads each with
    // a load of its own, and a processor hands a load what a store of the
    // same place and size wrote at once, but makes it wait when the load
    // spans two stores or takes half of a wider one.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    point[1] = sample->v;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    point[2] = 0.0f;
  } else {
    transformSamplePoint(point, sample);
  }
  return params;
}

DlmProcInfo dlmProcInfo = {};

void textureModule_ensureSetUp(int32_t dialogMode) {
  if (!setUpPending) return;
  textureModule_setUp(FOG_PARAM_BLOCK_SIZE, &fogParamDefaults, &currentFogParams,
                      &currentFogParams.patternScaleZ, &currentFogParams.patternOffsetZ,
                      &currentFogParams.relativeCoords, kDefaultImageSize, kDefaultImageSize,
                      kPreviewExtent, kPreviewExtent, dialogMode, kTextureName);
  dlmProcInfo.capabilities |= PROC_INFO_BITS;
  setUpPending = false;
}

int32_t initialize(int32_t, int32_t, int32_t moduleHandle) noexcept {
  return guardEntry(0, [&] {
    textureModule_recordHostHandle(moduleHandle);
    return 0;
  });
}

void dlmTextureCleanup(int32_t dialogMode) noexcept {
  guardEntry([&] {
    textureModule_ensureSetUp(dialogMode);
    textureInstance_releaseAll();
    fallbackMaterial_release();
  });
}

TextureColor *dlmTextureProcedure(TextureColor *color, const TextureSample *sample) noexcept {
  if (!color) return color;
  const bool shaded = guardEntry(false, [&] {
    textureModule_ensureSetUp(0);
    if (!sample) return false;
    shadeSample(color, sample);
    canonicalizeNaNs(color);
    return true;
  });
  if (!shaded) fillClear(color);
  return color;
}
