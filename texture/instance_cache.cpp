// instance_cache.cpp - the list of texture instances, its lookups, creation,
// the per-view reset export and the release of the whole cache.
#include "instance_cache.h"

#include <cstdlib>
#include <cstring>

#include "entry_guard.h"
#include "exports.h"

namespace {

TextureInstance *instanceListHead = nullptr;
TextureInstance *currentInstance = nullptr;
TextureInstanceAllocator instanceAllocator = nullptr;

// The instance the last lookup by id and map found. A renderer asks for one
// material many times in a row; while the list is unchanged the same key
// finds the same instance, so a long list is not walked for each sample.
// Forgotten whenever the list changes: a new instance of the same key would
// come first, and a released one must never be handed out.
struct LastFound {
  TextureInstance *instance = nullptr;
  int32_t materialId = 0;
  int32_t mapNumber = 0;
};
LastFound lastFound;

// The form in which an instance keeps a name: its first 255 characters.
// Reads at most 255 bytes of the given text, so a host name that is not
// terminated within that reach cannot be overrun.
void keyOfName(const char *name, char key[MATERIAL_NAME_SIZE]) {
  size_t length = name ? strnlen(name, MATERIAL_NAME_SIZE - 1) : 0;
  if (length > 0) memcpy(key, name, length);
  key[length] = '\0';
}

void makeFresh(TextureInstance *instance) {
  for (TransformSlot &slot : instance->transformSlots) slot.prepared = 0;
  instance->lastWindowId = -1;
  instance->viewLocked = 0;
  instance->lastAltRender = ALT_RENDER_NONE;
}

} // namespace

FogTextureParams *textureInstance_find(int32_t materialId, int32_t mapNumber) {
  if (lastFound.instance && lastFound.materialId == materialId &&
      lastFound.mapNumber == mapNumber) {
    currentInstance = lastFound.instance;
    return &currentInstance->params;
  }
  for (TextureInstance *instance = instanceListHead; instance; instance = instance->next) {
    if (instance->materialId == materialId && instance->mapNumber == mapNumber) {
      currentInstance = instance;
      lastFound = {instance, materialId, mapNumber};
      return &instance->params;
    }
  }
  return nullptr;
}

FogTextureParams *textureInstance_findByName(const char *name, int32_t mapNumber) {
  char key[MATERIAL_NAME_SIZE];
  keyOfName(name, key);
  for (TextureInstance *instance = instanceListHead; instance; instance = instance->next) {
    if (instance->mapNumber == mapNumber && strcmp(instance->materialName, key) == 0) {
      currentInstance = instance;
      return &instance->params;
    }
  }
  return nullptr;
}

FogTextureParams *textureInstance_create(int32_t materialId, int32_t mapNumber, const char *name) {
  void *memory = instanceAllocator ? instanceAllocator(1, sizeof(TextureInstance))
                                   : calloc(1, sizeof(TextureInstance));
  if (!memory) {
    currentInstance = nullptr;
    return nullptr;
  }
  auto *instance = static_cast<TextureInstance *>(memory);
  lastFound = {};
  instance->next = instanceListHead;
  instance->materialId = materialId;
  instance->mapNumber = mapNumber;
  keyOfName(name, instance->materialName);
  // The whole block is copied: on this platform it is larger than the
  // host's 32-bit layout, and a shorter copy would cut timeSource.
  fogParams_copyActiveInto(instance->params);
  instanceListHead = instance;
  for (double &scale : instance->patternScale) scale = 1.0;
  instance->inverseScaleZ = 1.0f;
  makeFresh(instance);
  currentInstance = instance;
  return &instance->params;
}

FogTextureParams *textureInstance_next(TextureInstance **cursor) {
  if (!cursor) return nullptr;
  TextureInstance *next = *cursor ? (*cursor)->next : instanceListHead;
  *cursor = next;
  return next ? &next->params : nullptr;
}

TextureInstance *textureInstance_current() {
  return currentInstance;
}

void textureInstance_releaseAll() {
  TextureInstance *instance = instanceListHead;
  while (instance) {
    TextureInstance *next = instance->next;
    free(instance);
    instance = next;
  }
  instanceListHead = nullptr;
  currentInstance = nullptr;
  lastFound = {};
}

void textureInstance_setAllocator(TextureInstanceAllocator allocator) {
  instanceAllocator = allocator;
}

int32_t dlmResetTransform(void) noexcept {
  return guardEntry(0, [] {
    for (TextureInstance *instance = instanceListHead; instance; instance = instance->next) {
      makeFresh(instance);
    }
    return 0;
  });
}
