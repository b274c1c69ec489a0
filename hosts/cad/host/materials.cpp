// materials.cpp - the host's materials: the table the rendering library
// searches by id, the ray tracer's own table, and the materials that
// callers create and free. Each material record owns its maps, and each map
// owns the string list that holds its parameter text.
#include <algorithm>
#include <cstring>
#include <memory>

#include "host_state.h"
#include "material_table.h"

namespace cadhost {
namespace {

// The record comes first so that its address is the material handed out.
struct OwnedMaterial {
  // The maps live inside the same allocation as the record. The record's map pointers therefore
  // stay valid for as long as this object does, even when its table's vector reallocates, since
  // the vector moves only the unique_ptr.
  XelMaterial record{};
  XelMap maps[2]{};

  // Each map's string list is freed with the material, so a material removed or replaced in a
  // table takes its parameter text with it.
  ~OwnedMaterial() {
    for (XelMap &map : maps) detail::freeHostList(map.userData);
  }
};

using Table = std::vector<std::unique_ptr<OwnedMaterial>>;

// hostTable is searched by id for the library, rayTracerTable answers the ray tracer's lookup
// command, and created holds materials made through createMaterial. createFailure decides which
// createMaterial calls fail.
struct MaterialState {
  Table hostTable;
  Table rayTracerTable;
  Table created;
  detail::FailureSwitch createFailure;
};

// Allocated once and never deleted, so the state is still usable from other static objects'
// destructors.
MaterialState &state() {
  static auto *s = new MaterialState;
  return *s;
}

template <size_t N>
void copyName(char (&field)[N], const std::string &name) {
  // The name is cut to fit and always ends in NUL, e.g. a 20-character name in a 16-byte field
  // keeps its first 15 characters.
  const size_t length = std::min(name.size(), N - 1);
  std::memcpy(field, name.data(), length);
  field[length] = '\0';
}

// number is the map's 1-based position: 1 for map1, 2 for map2.
void fillMap(XelMap &map, int32_t number, const MapSpec &spec) {
  copyName(map.name, spec.name);
  map.number = number;
  map.mode = spec.mode;
  map.patternScale[0] = spec.patternScale[0];
  map.patternScale[1] = spec.patternScale[1];
  map.patternOffset[0] = spec.patternOffset[0];
  map.patternOffset[1] = spec.patternOffset[1];
  map.userData =
      spec.hasUserData ? detail::newHostList(splitParameterText(spec.parameterText)) : nullptr;
}

// A missing map spec leaves that map zeroed and the record's pointer to it null.
std::unique_ptr<OwnedMaterial> build(const MaterialSpec &spec) {
  auto material = std::make_unique<OwnedMaterial>();
  material->record.id = spec.id;
  copyName(material->record.name, spec.name);
  const std::optional<MapSpec> *specs[2] = {&spec.map1, &spec.map2};
  for (int i = 0; i < 2; ++i) {
    if (!specs[i]->has_value()) continue;
    fillMap(material->maps[i], i + 1, **specs[i]);
    material->record.maps[i] = &material->maps[i];
  }
  return material;
}

XelMaterial *add(Table &table, const MaterialSpec &spec) {
  auto material = build(spec);
  // The address is taken before the move; moving the unique_ptr leaves the material itself where
  // it is.
  XelMaterial *record = &material->record;
  const auto same = std::find_if(table.begin(), table.end(),
                                 [&](const auto &m) { return m->record.id == spec.id; });
  // Adding an id that is already present replaces and destroys the old material, so pointers to
  // the old record or its maps no longer refer to live storage.
  if (same != table.end()) {
    *same = std::move(material);
  } else {
    table.push_back(std::move(material));
  }
  return record;
}

// Removes only the first material with that id; returns false when none has it.
bool remove(Table &table, int32_t id) {
  const auto same =
      std::find_if(table.begin(), table.end(), [&](const auto &m) { return m->record.id == id; });
  if (same == table.end()) return false;
  table.erase(same);
  return true;
}

XelMaterial *find(const Table &table, int32_t id) {
  for (const auto &material : table)
    if (material->record.id == id) return &material->record;
  return nullptr;
}

// Compares against the record's map pointers, so a map slot that was never filled is never counted
// as live.
bool holdsMap(const Table &table, const XelMap *map) {
  return std::any_of(table.begin(), table.end(), [&](const auto &m) {
    return m->record.maps[0] == map || m->record.maps[1] == map;
  });
}

bool holds(const Table &table, const XelMaterial *record) {
  return std::any_of(table.begin(), table.end(),
                     [&](const auto &m) { return &m->record == record; });
}

} // namespace

XelMaterial *addMaterial(const MaterialSpec &spec) {
  return add(state().hostTable, spec);
}
bool removeMaterial(int32_t id) {
  return remove(state().hostTable, id);
}
XelMaterial *findMaterial(int32_t id) {
  return find(state().hostTable, id);
}
XelMaterial *addRayTracerMaterial(const MaterialSpec &spec) {
  return add(state().rayTracerTable, spec);
}
bool removeRayTracerMaterial(int32_t id) {
  return remove(state().rayTracerTable, id);
}
// Counts only materials made by createMaterial, not those in either id table.
int32_t liveMaterials() {
  return static_cast<int32_t>(state().created.size());
}
void setMaterialCreateFailure(FailurePlan plan) {
  state().createFailure.set(plan);
}

// Empties both id tables and sets the failure plan back to never failing. Materials from
// createMaterial remain.
void detail::resetMaterials() {
  state().hostTable.clear();
  state().rayTracerTable.clear();
  state().createFailure.set(kNeverFail);
}

XelMaterial *detail::materialFromHostTable(int32_t id) noexcept {
  return find(state().hostTable, id);
}

XelMaterial *detail::materialFromRayTracerTable(int32_t id) noexcept {
  return find(state().rayTracerTable, id);
}

// The failure plan is consulted before allocating, and a planned failure returns null with nothing
// added. An allocation failure is caught, so the function keeps its noexcept promise.
XelMaterial *detail::createMaterial() noexcept {
  if (state().createFailure.nextCallFails()) return nullptr;
  try {
    state().created.push_back(std::make_unique<OwnedMaterial>());
    return &state().created.back()->record;
  } catch (...) {
    return nullptr;
  }
}

// An address not held in created is ignored.
void detail::freeCreatedMaterial(XelMaterial *material) noexcept {
  Table &created = state().created;
  const auto same = std::find_if(created.begin(), created.end(),
                                 [&](const auto &m) { return &m->record == material; });
  if (same != created.end()) created.erase(same);
}

// A material is live while any of the three tables holds its record's exact address.
bool detail::isLiveMaterial(const XelMaterial *material) noexcept {
  if (material == nullptr) return false;
  return holds(state().hostTable, material) || holds(state().rayTracerTable, material) ||
         holds(state().created, material);
}

bool detail::isLiveMap(const XelMap *map) noexcept {
  if (map == nullptr) return false;
  return holdsMap(state().hostTable, map) || holdsMap(state().rayTracerTable, map) ||
         holdsMap(state().created, map);
}

} // namespace cadhost
