// parameter_text.cpp - the module's one-time set-up, the published default
// parameter list and the parser of a material's parameter text.
#include "parameter_text.h"

#include "fog_params.h"

// Stays null until buildDefaultParameterList publishes a list, and that null is the only sign that
// no list exists yet.
XelStringList dlmTextureParameters = nullptr;

void textureModule_setUp(uint32_t paramBlockSize, const FogTextureParams *defaultParams,
                         const FogTextureParams *activeParams, const double *scaleZParam,
                         const double *offsetZParam, const int32_t *relativeCoordsParam,
                         int32_t defaultImageWidth, int32_t defaultImageHeight,
                         double previewExtentU, double previewExtentV, int32_t dialogMode,
                         const char *textureName) noexcept {
  const TextureModuleDescription recorded = {
      paramBlockSize,        defaultParams,     scaleZParam,        offsetZParam,
      relativeCoordsParam,   defaultImageWidth, defaultImageHeight, float(previewExtentU),
      float(previewExtentV), dialogMode,        textureName,
  };
  textureModule_describe(recorded, activeParams);
  // Only dialog mode 0 publishes the default list.
  if (dialogMode == 0) {
    buildDefaultParameterList();
  }
}

void buildDefaultParameterList() noexcept {
  // Once a list is published it is never rebuilt.
  if (dlmTextureParameters != nullptr) {
    return;
  }
  dlmTextureParameters = xelStringList_create(0, 0);
  // A failed creation leaves the pointer null, so a later call tries again.
  if (dlmTextureParameters == nullptr) {
    return;
  }
  // The active block is reset first, so the appended lines carry the defaults.
  fogParams_resetActive();
  fogParams_appendWorkingLines(dlmTextureParameters);
}

void parseMaterialParameters(XelMaterial *material, int32_t secondMap) noexcept {
  // The reset comes before the null checks, so a missing material, map or list leaves the defaults
  // active.
  fogParams_resetActive();
  if (material == nullptr) {
    return;
  }
  // secondMap 1 selects map 2; every other value selects map 1.
  XelMap *map = xelMaterial_getMap(material, secondMap == 1 ? 2 : 1, 0);
  if (map == nullptr) {
    return;
  }
  XelStringList list = xelMaterial_getMapUserData(map);
  if (list == nullptr) {
    return;
  }
  fogParams_parseIntoWorking(list);
}
