// animation_clock.cpp - binding of parameter blocks to the host's animation
// time, and the notice function that drops the binding.
#include "animation_clock.h"

#include <cmath>

#include "ascii_text.h"
#include "entry_guard.h"
#include "instance_cache.h"
#include "point_transform.h"
#include "sample_instance.h"

namespace {

// Slot of the notice function, passed with hostHandle on each registration and removal.
constexpr int32_t kNoticeSlot = 1;
constexpr int32_t kMapAddressedByUV = 0;

// A value that is not a number counts as no motion.
bool moves(float speed) {
  return !std::isnan(speed) && speed != 0.0f;
}

// A non-zero status from the host's query means no published clock, so null.
const double *hostClock() {
  XelExpressionValue value{};
  if (xelCExpression_getValue(&value, 0, "animatorSecondsP", HOST_VALUE_KIND) != 0) return nullptr;
  return static_cast<const double *>(value.value.address);
}

// True once any cached instance reads a time source other than staticZeroTime, that is, the host's
// clock.
bool anyInstanceReadsHostClock() {
  TextureInstance *cursor = nullptr;
  while (FogTextureParams *params = textureInstance_next(&cursor))
    if (params->timeSource && params->timeSource != &staticZeroTime) return true;
  return false;
}

// Lowers both sides character by character, so "AnimaShr" matches "animashr".
bool sameAsciiTextIgnoringCase(const char *a, const char *b) {
  for (;; ++a, ++b) {
    const char ca = asciiLower(*a);
    const char cb = asciiLower(*b);
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

} // namespace

FogClockBinding animationClock_binding(XelMaterial *material, const FogTextureParams &params) {
  FogClockBinding binding = {};
  // Example: drift 0.3 with swirl 0 is animated; drift NaN with swirl 0 is not.
  binding.animated = (moves(params.driftSpeed) || moves(params.swirlSpeed)) ? 1 : 0;

  const double *clock = binding.animated ? hostClock() : nullptr;
  if (clock) {
    binding.timeSource = clock;
    dlmSystem_setFunction(kNoticeSlot, hostHandle, animationClock_release);
  } else {
    binding.timeSource = &staticZeroTime;
    // Removing the registration while an instance still reads the host's clock would leave that
    // instance unreset when "animashr" arrives.
    if (!anyInstanceReadsHostClock()) dlmSystem_setFunction(kNoticeSlot, hostHandle, nullptr);
  }

  // Map 1 decides u,v addressing, even for a block read from map 2.
  binding.useUV = params.useUV;
  // Map 1's mode decides: 0 sets useUV, any other mode clears it.
  if (XelMap *map1 = material ? xelMaterial_getMap(material, 1, 0) : nullptr)
    binding.useUV = map1->mode == kMapAddressedByUV ? 1 : 0;
  return binding;
}

void animationClock_bind(XelMaterial *material, FogTextureParams *params) {
  if (!params) return;
  const FogClockBinding binding = animationClock_binding(material, *params);
  params->animated = binding.animated;
  params->timeSource = binding.timeSource;
  params->useUV = binding.useUV;
}

bool animationClock_bindLate(FogTextureParams *params) {
  if (!params) return false;
  const double *clock = hostClock();
  // The block keeps staticZeroTime, and the next sample of a block still waiting tries again.
  if (!clock) return false;
  params->timeSource = clock;
  dlmSystem_setFunction(kNoticeSlot, hostHandle, animationClock_release);
  return true;
}

int32_t animationClock_release(int32_t, const char *applicationName) noexcept {
  return guardEntry(0, [&] {
    // Any other notice, or a null name, changes nothing.
    if (!applicationName || !sameAsciiTextIgnoringCase(applicationName, "animashr")) return 0;
    TextureInstance *cursor = nullptr;
    // Every cached instance is reset, animated or not.
    while (FogTextureParams *params = textureInstance_next(&cursor))
      params->timeSource = &staticZeroTime;
    return 0;
  });
}
