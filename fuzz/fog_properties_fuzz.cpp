// Fuzzes the layer's "fogsetfogproperties" strings: the input, split at NUL
// bytes, gives the eight strings (density, planes, top, bottom, red, green,
// blue, show flag). The layer must then hold what strtod reads from each,
// its getters must answer, and a save must read back as the "%f" text of
// each value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fog_file.h"
#include "fog_layer.h"
#include "fuzz_files.h"
#include "layer_create.h"
#include "script_functions.h"
#include "viewer_control.h"

namespace {

Scene *theScene() {
  static Scene *scene = viewerhost::createScene();
  return scene;
}

ScriptFunction functionNamed(const char *name) {
  for (const ScriptFunctionEntry *entry = scriptFunctionTable; entry->name != nullptr; ++entry)
    if (std::strcmp(entry->name, name) == 0) return entry->function;
  std::abort();
}

bool same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// What a save and a reopen give for `value`.
double throughText(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%f", value);
  return std::strtod(text, nullptr);
}

void freeList(HstrStringList *list) {
  if (list != nullptr) hstr_StringListFree(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> strings(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0') {
      strings.emplace_back();
    } else {
      strings.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<char *> arguments;
  for (std::string &s : strings) arguments.push_back(s.data());

  const std::string path = fuzzFolder() + "/properties.fog";
  char *createArguments[] = {const_cast<char *>(path.c_str())};
  Scene *scene = theScene();
  FeatureLayer *layer = fogvlLayerCreate(viewerhost::sceneHostLayer(scene), 0, 1, createArguments);
  if (layer == nullptr) std::abort();
  freeList(functionNamed("fogsetfogproperties")(
      nullptr, layer, static_cast<int32_t>(arguments.size()), arguments.data(), nullptr));
  const FogLayer &fog = *fogLayerOf(layer);
  const double held[7] = {fog.density, fog.planeCount, fog.topElevation, fog.bottomElevation,
                          fog.red,     fog.green,      fog.blue};
  if (arguments.size() >= 8) {
    for (int i = 0; i < 7; ++i)
      if (!same(held[i], std::strtod(arguments[size_t(i)], nullptr))) std::abort();
  }
  for (const char *getter : {"foggetfogcolor", "foggetfogdensity", "foggetfoglayernumber",
                             "foggetfogtopelevel", "foggetfogbottomelevel", "foggetshowfog"})
    freeList(functionNamed(getter)(nullptr, layer, 0, nullptr, nullptr));

  if (layer->methods->save(layer) == 0) {
    FeatureLayer *reopened =
        fogvlLayerOpen(viewerhost::sceneHostLayer(scene), 0, 1, createArguments);
    if (reopened == nullptr) std::abort();
    const FogLayer &back = *fogLayerOf(reopened);
    const double read[7] = {back.density, back.planeCount, back.topElevation, back.bottomElevation,
                            back.red,     back.green,      back.blue};
    for (int i = 0; i < 7; ++i)
      if (!same(read[i], throughText(held[i]))) std::abort();
    reopened->methods->close(reopened);
  }
  // A save that failed leaves the layer modified: the close must not ask.
  viewerhost::queueAnswer(false);
  layer->methods->close(layer);
  viewerhost::clearAnswers();
  viewerhost::clearErrorLog();
  return 0;
}
