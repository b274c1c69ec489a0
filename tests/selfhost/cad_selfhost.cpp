// cad_selfhost.cpp - a CAD application that provides the programming
// interface itself and links its own rendering library (libcadrender.so),
// as a real one does, and drives a texture module given by path: set-up and
// the published default parameter list, the material editor's preview, and
// shading of a material whose parameter text is that list. It loads the
// module with every reference bound at once, so the module can need nothing
// else from the process, and it does not load the stand-in's libraries.
//
//   cad_selfhost <fog.so> <parameter list out> <preview PNG out>
// Writes the list (one member a line) and the preview for comparison with
// the stand-in renderer's. Exit status 0 when every check held; each failed
// check is printed.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cad_host.h"
#include "png_write.h"
#include "selfhost_rendering.h"

#define SELFHOST_API extern "C" __attribute__((visibility("default")))

struct XelStringListRec {
  std::vector<std::string> members;
};

namespace {

struct World {
  std::vector<int32_t> userAbortCalls;
  int noticeRegistrations = 0;
  std::vector<std::unique_ptr<XelStringListRec>> lists;
};
World world;

} // namespace

// ------------------------------------------ the programming interface

// The host publishes none of the variables the module may ask for: no
// animation clock, no ray tracer.
SELFHOST_API int32_t xelCExpression_getValue(XelExpressionValue *, int32_t, const char *, int32_t) {
  return 1;
}
SELFHOST_API int32_t dlmSystem_setFunction(int32_t, int32_t, DlmNoticeFunction) {
  ++world.noticeRegistrations;
  return 0;
}
SELFHOST_API XelDesc *xelSystem_findXelDesc(const char *) {
  return nullptr;
}
SELFHOST_API void *xelSystem_callFunctionByCmdName(XelDesc *, const char *, ...) {
  return nullptr;
}
SELFHOST_API int32_t xelSystem_userAbortEnable(int32_t enable) {
  const int32_t previous = world.userAbortCalls.empty() ? 1 : world.userAbortCalls.back();
  world.userAbortCalls.push_back(enable);
  return previous;
}
SELFHOST_API int32_t xelDialog_cmdNumberQueue(int32_t, uint32_t, const char *, int32_t) {
  return 0;
}
SELFHOST_API int32_t xelView_getInfoFromWindow(void *, void *, void *, void *, void *,
                                               double *origin, void *, void *, void *,
                                               double *rotation, void *, void *,
                                               int32_t *viewNumber, int32_t) {
  if (origin != nullptr) origin[0] = origin[1] = origin[2] = 0.0;
  if (rotation != nullptr)
    for (int i = 0; i < 9; ++i) rotation[i] = i % 4 == 0 ? 1.0 : 0.0;
  if (viewNumber != nullptr) *viewNumber = 0;
  return 0;
}
SELFHOST_API void xelRMatrix_getIdentity(double *matrix) {
  for (int i = 0; i < 9; ++i) matrix[i] = i % 4 == 0 ? 1.0 : 0.0;
}
SELFHOST_API XelModelRef xelModelRef_getActive(void) {
  return nullptr;
}
SELFHOST_API double xelModelRef_getUorPerMaster(XelModelRef) {
  return 1000.0;
}
SELFHOST_API double xelModelRef_getUorPerSub(XelModelRef) {
  return 10.0;
}
SELFHOST_API int32_t xelParams_getActive(double *value, int32_t) {
  value[0] = value[1] = value[2] = 0.0;
  return 0;
}

SELFHOST_API XelStringList xelStringList_create(int32_t, int32_t) {
  world.lists.push_back(std::make_unique<XelStringListRec>());
  return world.lists.back().get();
}
SELFHOST_API void xelStringList_free(XelStringList list) {
  if (list != nullptr) list->members.clear();
}
SELFHOST_API int32_t xelStringList_insertMember(int32_t *index, XelStringList list,
                                                int32_t position, int32_t count) {
  if (list == nullptr || count < 0) return 1;
  const size_t at = position < 0 ? list->members.size() : size_t(position);
  if (at > list->members.size()) return 1;
  list->members.insert(list->members.begin() + long(at), size_t(count), std::string());
  if (index != nullptr) *index = int32_t(at);
  return 0;
}
SELFHOST_API int32_t xelStringList_setMember(XelStringList list, int32_t index, const char *text,
                                             void *) {
  if (list == nullptr || index < 0 || size_t(index) >= list->members.size()) return 1;
  list->members[size_t(index)] = text != nullptr ? text : "";
  return 0;
}
SELFHOST_API int32_t xelStringList_size(XelStringList list) {
  return list != nullptr ? int32_t(list->members.size()) : 0;
}
SELFHOST_API int32_t xelStringList_getMember(char **text, void *, XelStringList list,
                                             int32_t index) {
  if (list == nullptr || index < 0 || size_t(index) >= list->members.size()) return 1;
  *text = list->members[size_t(index)].data();
  return 0;
}

// ------------------------------------------------------------- driving

namespace {

int failures = 0;

void check(bool holds, const std::string &what) {
  if (holds) return;
  ++failures;
  std::fprintf(stderr, "cad_selfhost: FAILED: %s\n", what.c_str());
}

// The preview's byte for a colour component: 0..255, cut to a whole number.
uint8_t previewByte(float component) {
  if (component > 255.0f) return 255;
  if (!(component >= 0.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(component));
}

int64_t abortTests = 0;
int32_t neverAbort() {
  ++abortTests;
  return 0;
}

template <typename Type>
Type entry(void *module, const char *name) {
  void *address = dlsym(module, name);
  check(address != nullptr, std::string("export ") + name);
  return reinterpret_cast<Type>(address);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: cad_selfhost <fog.so> <parameter list out> <preview PNG out>\n");
    return 2;
  }
  void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cad_selfhost: cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  check(dlopen("libcadhost.so", RTLD_LAZY | RTLD_NOLOAD) == nullptr,
        "loading the module brought in the stand-in's programming interface");

  auto initialize = entry<int32_t (*)(int32_t, int32_t, int32_t)>(module, "initialize");
  auto cleanup = entry<void (*)(int32_t)>(module, "dlmTextureCleanup");
  auto procedure = entry<TextureColor *(*)(TextureColor *, const TextureSample *)>(
      module, "dlmTextureProcedure");
  auto display =
      entry<int32_t (*)(uint8_t *, int32_t *, int32_t(*)())>(module, "dlmTextureDisplay");
  auto procInfo = entry<const uint32_t *>(module, "dlmProcInfo");
  auto parameters = entry<XelStringList *>(module, "dlmTextureParameters");
  if (failures != 0) return 1;

  // Set-up: the first cleanup publishes the default parameter list.
  check(*procInfo == 0 && *parameters == nullptr, "state before the set-up");
  check(initialize(0, 0, 42) == 0, "initialize");
  cleanup(0);
  check(*procInfo == 7, "dlmProcInfo after the set-up: " + std::to_string(*procInfo));
  check(*parameters != nullptr, "dlmTextureParameters after the set-up");
  if (*parameters == nullptr) return 1;
  const std::vector<std::string> defaults = (*parameters)->members;
  check(defaults.size() == 12, "default parameters: " + std::to_string(defaults.size()));
  if (FILE *out = std::fopen(argv[2], "w")) {
    for (const std::string &member : defaults) std::fprintf(out, "%s\n", member.c_str());
    check(std::fclose(out) == 0, std::string("writing ") + argv[2]);
  } else {
    check(false, std::string("cannot write ") + argv[2]);
  }

  // The material editor's preview, at the size the module prefers, with the
  // host's own abort handling off while it draws.
  int32_t size[2] = {0, 0};
  check(display(nullptr, size, nullptr) == 0, "preview size query");
  const int32_t width = size[0];
  const int32_t height = size[1];
  check(width > 0 && height > 0, "preview size");
  if (width <= 0 || height <= 0) return 1;
  std::vector<uint8_t> planar(size_t(width) * size_t(height) * 3);
  check(display(planar.data(), size, neverAbort) == 0, "preview");
  check(abortTests == int64_t(width) * height, "abort tests: " + std::to_string(abortTests) +
                                                   " for " + std::to_string(width) + "x" +
                                                   std::to_string(height));
  check(world.userAbortCalls == std::vector<int32_t>{0, 1}, "user-abort handling off, then on");
  std::vector<uint8_t> rgb(planar.size());
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t c = 0; c < 3; ++c)
        rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
            planar[size_t(y) * size_t(width) * 3 + size_t(c) * size_t(width) + size_t(x)];
  check(pngWriteRgb(argv[3], width, height, rgb.data()), std::string("writing ") + argv[3]);

  // A material of the host's rendering library whose map carries the
  // published list shades, point for point, as the preview of the defaults
  // does: compared in red, whose default of 1 the six-decimal text keeps
  // exactly (green and blue are single-precision values the text rounds).
  XelStringListRec text{defaults};
  XelMap map{};
  map.number = 1;
  map.patternScale[0] = map.patternScale[1] = 1.0;
  map.userData = &text;
  XelMaterial material{};
  material.id = 7;
  std::snprintf(material.name, sizeof material.name, "%s", "self-host fog");
  material.maps[0] = &map;
  selfhostRendering_addMaterial(&material);

  // The preview spans half a pattern unit in u and v, stepped in single
  // precision as the material editor does.
  constexpr double kPreviewExtent = 0.5;
  TextureSample sample{};
  sample.flags = SAMPLE_UV;
  sample.windowId = 1;
  sample.materialId = material.id;
  const float stepU = static_cast<float>(kPreviewExtent / width);
  const float stepV = static_cast<float>(kPreviewExtent / height);
  int64_t redDiffers = 0;
  int64_t coloured = 0;
  float v = 0.0f;
  for (int32_t y = 0; y < height; ++y) {
    float u = 0.0f;
    for (int32_t x = 0; x < width; ++x) {
      sample.u = u;
      sample.v = v;
      TextureColor color{};
      check(procedure(&color, &sample) == &color, "dlmTextureProcedure's result");
      if (previewByte(color.red) != planar[size_t(y) * size_t(width) * 3 + size_t(x)]) ++redDiffers;
      if (color.green > 0.0f && color.blue > 0.0f && color.transparency < 255.0f) ++coloured;
      u = u + stepU;
    }
    v = v + stepV;
  }
  check(redDiffers == 0,
        "material pixels whose red differs from the preview: " + std::to_string(redDiffers));
  check(coloured > 0, "the material shaded no fog at all");

  // Cleanup drops the instances and frees any material the module made.
  cleanup(0);
  check(selfhostRendering_liveMaterials() == 0,
        "materials the module left: " + std::to_string(selfhostRendering_liveMaterials()));

  if (failures == 0) std::printf("cad_selfhost: %s drove every path\n", argv[1]);
  return failures == 0 ? 0 : 1;
}
