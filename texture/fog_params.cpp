// fog_params.cpp - the texture module's module-wide state: the parameter
// blocks, the parameter table, the module description and the host's handle.
// This file is their only writer; the table, whose rows designate fields of
// the working block, never leaves it.
//
// The defaults are written as the single-precision values the fog was tuned
// with (0.3f, 0.9f, ...); where a field is a double, the float is widened, so
// the defaults read back as 0.8999999761581421 and not 0.9.
#include "fog_params.h"

#include <cstddef>

#include "parameter_list.h"

static_assert(offsetof(FogTextureParams, relativeCoords) == 0);
static_assert(offsetof(FogTextureParams, driftSpeed) == 4);
static_assert(offsetof(FogTextureParams, swirlSpeed) == 8);
static_assert(offsetof(FogTextureParams, patternScaleZ) == 16);
static_assert(offsetof(FogTextureParams, primaryColorName) == 32);
static_assert(offsetof(FogTextureParams, primaryColor) == 56);
static_assert(offsetof(FogTextureParams, levelOfDetail) == 96);
static_assert(offsetof(FogTextureParams, timeSource) + sizeof(const double *) ==
              sizeof(FogTextureParams));

const double staticZeroTime = 0.0;

const FogTextureParams fogParamDefaults = {
    1,                                 // relativeCoords
    0.3f,                              // driftSpeed
    90.0f,                             // swirlSpeed
    1.0,                               // patternScaleZ
    0.0,                               // patternOffsetZ
    "Fog Color",                       // primaryColorName
    {1.0, double(0.9f), double(0.8f)}, // primaryColor
    0.1f,                              // minimumDensity
    1.0f,                              // maximumDensity
    1.0f,                              // thickness
    1.0f,                              // contrast
    3.0f,                              // levelOfDetail
    1,                                 // useUV
    0,                                 // animated
    &staticZeroTime,                   // timeSource
};

namespace {

FogTextureParams current = {};
const FogTextureParams *active = nullptr;
TextureModuleDescription description = {};
int32_t moduleHandle = 0;

// The twelve fog parameters in their published order, then an all-zero row.
const ParameterDescriptor fogParameterTable[FOG_PARAMETER_COUNT + 1] = {
    {"fog_relative_coords", &current.relativeCoords, PARAM_INT32, 0, nullptr},
    {"fog_pattern_scale_z", &current.patternScaleZ, PARAM_DOUBLE, 0, nullptr},
    {"fog_pattern_offset_z", &current.patternOffsetZ, PARAM_DOUBLE, 0, nullptr},
    {"fog_primary_color_name", current.primaryColorName, PARAM_NAME20, 0, nullptr},
    {"fog_primary_color", current.primaryColor, PARAM_DOUBLE3, 0, nullptr},
    {"fog_minimum_density", &current.minimumDensity, PARAM_FLOAT, 0, nullptr},
    {"fog_maximum_density", &current.maximumDensity, PARAM_FLOAT, 0, nullptr},
    {"fog_drift_speed", &current.driftSpeed, PARAM_FLOAT, 0, nullptr},
    {"fog_swirl_speed", &current.swirlSpeed, PARAM_FLOAT, 0, nullptr},
    {"fog_thickness", &current.thickness, PARAM_FLOAT, 0, nullptr},
    {"fog_contrast", &current.contrast, PARAM_FLOAT, 0, nullptr},
    {"fog_level_of_detail", &current.levelOfDetail, PARAM_FLOAT, 0, nullptr},
    {nullptr, nullptr, 0, 0, nullptr},
};

} // namespace

const FogTextureParams &currentFogParams = current;
const FogTextureParams *const &activeFogParams = active;
const TextureModuleDescription &textureModuleDescription = description;
const int32_t &hostHandle = moduleHandle;

void textureModule_describe(const TextureModuleDescription &recorded,
                            const FogTextureParams *activeBlock) noexcept {
  description = recorded;
  active = activeBlock;
}

void textureModule_recordHostHandle(int32_t handle) noexcept {
  moduleHandle = handle;
}

const FogTextureParams *fogParams_pointActiveAt(const FogTextureParams *block) noexcept {
  const FogTextureParams *previous = active;
  active = block;
  return previous;
}

bool fogParams_activeIsWorking() noexcept {
  return active == &current;
}

// The whole record is copied: a shorter copy would cut the timeSource
// address in two.
void fogParams_resetActive() noexcept {
  if (!fogParams_activeIsWorking() || description.defaultParams == nullptr) {
    return;
  }
  current = *description.defaultParams;
}

void fogParams_parseIntoWorking(XelStringList list) noexcept {
  parseParameterList(list, fogParameterTable);
}

bool fogParams_appendWorkingLines(XelStringList list) noexcept {
  return appendParameterLines(list, fogParameterTable);
}

void fogParams_bindActive(const FogClockBinding &binding) noexcept {
  if (!fogParams_activeIsWorking()) {
    return;
  }
  current.animated = binding.animated;
  current.timeSource = binding.timeSource;
  current.useUV = binding.useUV;
}

void fogParams_copyActiveInto(FogTextureParams &into) noexcept {
  into = active != nullptr ? *active : fogParamDefaults;
}
