// selfhost_rendering.cpp - the rendering library of the self-providing CAD
// host: materials by id from the host's table, new empty materials, and
// their maps.
#include "selfhost_rendering.h"

#include <vector>

#define RENDERING_API extern "C" __attribute__((visibility("default")))

namespace {
// Holds pointers only; the caller keeps each material alive. xelMaterial_findFromId searches it
// front to back, so when two materials share an id the one added first wins.
std::vector<XelMaterial *> table;
// Rises in xelMaterial_create and falls in xelMaterial_free for any non-null pointer.
int live = 0;
} // namespace

void selfhostRendering_addMaterial(XelMaterial *material) {
  table.push_back(material);
}

int selfhostRendering_liveMaterials(void) {
  return live;
}

RENDERING_API XelMaterial *xelMaterial_findFromId(int32_t id) {
  for (XelMaterial *material : table)
    if (material->id == id) return material;
  return nullptr;
}

RENDERING_API XelMaterial *xelMaterial_create(void) {
  ++live;
  return new XelMaterial{};
}

RENDERING_API void xelMaterial_free(XelMaterial *material) {
  if (material == nullptr) return;
  --live;
  delete material;
}

// The last argument is ignored.
RENDERING_API XelMap *xelMaterial_getMap(XelMaterial *material, int32_t mapNumber, int32_t) {
  if (material == nullptr) return nullptr;
  // Map number -1 means map 1 if it is set, else map 2, which may itself be null.
  if (mapNumber == -1) return material->maps[0] != nullptr ? material->maps[0] : material->maps[1];
  // Only 1 and 2 are valid map numbers: 2 gives maps[1], while 0 or 3 give nullptr.
  return mapNumber == 1 || mapNumber == 2 ? material->maps[mapNumber - 1] : nullptr;
}

RENDERING_API XelStringList xelMaterial_getMapUserData(XelMap *map) {
  return map != nullptr ? map->userData : nullptr;
}
