// viewer_selfhost.cpp - a scene viewer that provides the host operations
// itself, as a real viewer does, and drives a layer plug-in given by path:
// its script set-up, a new layer with the defaults worked out from the
// scene, a change through the properties script function, the save question
// on close, and the saved file opened again. It defines only what those
// paths call, loads the plug-in lazily as such a host would, and does not
// load the stand-in viewer's library.
//
//   viewer_selfhost <fog.so> <work folder>
// Exit status 0 when every check held; each failed check is printed.
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "viewer_host.h"

#define SELFHOST_API extern "C" __attribute__((visibility("default")))

namespace {

// ------------------------------------------------------------ the world

struct World {
  // Reported by sceneElevationRange. A new layer's default slab comes from these, and main expects
  // bottom 0.3 and top 0.6 from 0.25 and 1.0.
  double lower = 0.25, upper = 1.0;
  double ground[4] = {-5.0, 250.0, 10.0, 300.0}; // x min, x max, y min, y max
  int redraws = 0;
  // Every pointer hmsc_HeapMalloc returned that hmsc_HeapFree has not yet freed. main requires it
  // to be empty after each close, so a leaked layer, methods table or string shows up there.
  std::set<void *> blocks; // the host heap's live blocks
  std::string scriptFile;
  // Filled by uik_ParseVa. A later table entry with the same name replaces an earlier one.
  std::map<std::string, ScriptFunction> scriptFunctions;
  std::vector<std::string> questions;
  // What hvis_QueryYesNo gives back. main expects the save question answered this way to write the
  // fog file.
  int32_t answer = 1;
  // Counted by hvis_ProcessErrorReport; main requires it to stay zero.
  int errorsShown = 0;
};
World world;

void sceneRedraw(Scene *, void *, void *, ErrorReport *) {
  ++world.redraws;
}
UikPart *sceneFramePart(Scene *) {
  return nullptr;
}
void sceneElevationRange(Scene *, double *lower, double *upper, int32_t *, void *, void *) {
  *lower = world.lower;
  *upper = world.upper;
}
void sceneWindowSize(Scene *, int32_t *width, int32_t *height) {
  *width = 640;
  *height = 480;
}
void sceneOriginOffset(Scene *, int32_t, double *dx, double *dy, double *dz) {
  *dx = *dy = *dz = 0.0;
}
void sceneGroundExtents(Scene *, double *xMin, double *xMax, double *yMin, double *yMax, double *,
                        double *) {
  *xMin = world.ground[0];
  *xMax = world.ground[1];
  *yMin = world.ground[2];
  *yMax = world.ground[3];
}

// Brace order must follow the fields of SceneOps; each operation reads the shared world.
const SceneOps kSceneOps = {sceneRedraw,     sceneFramePart,    sceneElevationRange,
                            sceneWindowSize, sceneOriginOffset, sceneGroundExtents};
Scene theScene = {&kSceneOps};
UikRoot theRoot = {nullptr};
// Only its address is used, as the script handle uik_ParseVa returns; main compares the plug-in's
// init result with it.
int scriptToken;

// The viewer's own entries in a fresh layer's slots: a plug-in must
// replace the ones it owns and leave the rest.
int32_t hostClose(FeatureLayer *) {
  // main expects 0 from close, so -1 here shows when the plug-in left this slot in place.
  return -1;
}
void hostSelect(FeatureLayer *) {}

} // namespace

// ------------------------------------------------- the host operations

SELFHOST_API void *hmsc_HeapMalloc(uint32_t size) {
  // A zero-byte request gets one byte, so the result is a real, distinct block that the set can
  // record.
  void *block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) world.blocks.insert(block);
  return block;
}

SELFHOST_API int32_t hmsc_HeapFree(void *block) {
  if (block == nullptr) return 0;
  // Erasing nothing means the pointer is unknown or already freed; the run stops at once rather
  // than corrupting the heap.
  if (world.blocks.erase(block) == 0) {
    std::fprintf(stderr, "viewer_selfhost: heap block %p freed that the heap never gave\n", block);
    std::abort();
  }
  std::free(block);
  return 0;
}

SELFHOST_API FeatureLayer *scape_FeatureLayerCreate(void) {
  // Both blocks come from the tracked heap, so scape_FeatureLayerFree has to free both. The table
  // is zeroed first so every slot the viewer does not fill is null.
  auto *methods = static_cast<FeatureLayerMethods *>(hmsc_HeapMalloc(sizeof(FeatureLayerMethods)));
  auto *layer = static_cast<FeatureLayer *>(hmsc_HeapMalloc(sizeof(FeatureLayer)));
  std::memset(methods, 0, sizeof *methods);
  methods->close = hostClose;
  methods->hostSelect = hostSelect;
  *layer = FeatureLayer{nullptr, methods, nullptr, 0};
  return layer;
}

SELFHOST_API void scape_FeatureLayerFree(FeatureLayer *layer) {
  if (layer == nullptr) return;
  // The methods pointer is read from the layer, so it is freed before the layer.
  hmsc_HeapFree(layer->methods);
  hmsc_HeapFree(layer);
}

// Every layer and the viewer share this one scene.
SELFHOST_API Scene *scape_GetScenePtrFromLayer(HostLayer *) {
  return &theScene;
}
SELFHOST_API Scene *scape_ViewerGetScene(void) {
  return &theScene;
}
SELFHOST_API UikRoot *uik_GetTheRoot(void) {
  return &theRoot;
}

SELFHOST_API UikScript *uik_ParseVa(void *, const char *fileName, UikPart *, ErrorReport *error,
                                    ...) {
  // Only the most recently parsed file name is kept.
  world.scriptFile = fileName != nullptr ? fileName : "";
  va_list pairs;
  va_start(pairs, error);
  // The variadic tail is pairs of (kind, table) ending with kind 0. Each table pointer is consumed
  // even when skipped, so the next kind is read from the right place; kind-1 tables end at an
  // entry with a null name.
  for (int32_t kind = va_arg(pairs, int32_t); kind != 0; kind = va_arg(pairs, int32_t)) {
    const auto *table = va_arg(pairs, const ScriptFunctionEntry *);
    if (kind != 1) continue;
    for (; table->name != nullptr; ++table) world.scriptFunctions[table->name] = table->function;
  }
  va_end(pairs);
  return reinterpret_cast<UikScript *>(&scriptToken);
}

SELFHOST_API char *hstr_Duplicate(const char *text) {
  if (text == nullptr) return nullptr;
  // The copy lives on the tracked heap, so the caller frees it with hmsc_HeapFree, as main does
  // with the label.
  char *copy = static_cast<char *>(hmsc_HeapMalloc(static_cast<uint32_t>(std::strlen(text) + 1)));
  if (copy != nullptr) std::strcpy(copy, text);
  return copy;
}

SELFHOST_API void hstr_GetNamePart(const char *path, char *buffer, int32_t size) {
  std::string name = path != nullptr ? path : "";
  // Directory and extension are stripped, e.g. "/w/valley.fog" gives "valley". A dot at position 0
  // is kept, so ".fog" stays ".fog"; only the last dot counts, so "a.b.c" gives "a.b".
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  // A size of zero or less writes nothing; otherwise snprintf cuts the name to size-1 characters
  // plus the terminator.
  if (size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", name.c_str());
}

SELFHOST_API HfioFile *hfio_Open(const char *path, const char *mode, ErrorReport *error) {
  FILE *file = std::fopen(path, mode);
  // The world's address serves only as a non-null error marker; hvis_ProcessErrorReport counts it
  // and clears it.
  if (file == nullptr && error != nullptr) *error = &world;
  return reinterpret_cast<HfioFile *>(file);
}

SELFHOST_API int32_t hfio_Close(HfioFile *file, ErrorReport *error) {
  FILE *stream = reinterpret_cast<FILE *>(file);
  // The error flag must be read before fclose, since the stream is gone afterwards. An earlier
  // write error or a failing fclose both give 1.
  const bool failed = std::ferror(stream) != 0;
  const int closed = std::fclose(stream);
  if ((failed || closed != 0) && error != nullptr) *error = &world;
  return failed || closed != 0 ? 1 : 0;
}

SELFHOST_API int32_t hfio_Fprintf(HfioFile *file, const char *format, ...) {
  va_list values;
  va_start(values, format);
  const int result = std::vfprintf(reinterpret_cast<FILE *>(file), format, values);
  va_end(values);
  return result;
}

SELFHOST_API int32_t hfio_Fscanf(HfioFile *file, const char *format, ...) {
  va_list values;
  va_start(values, format);
  const int result = std::vfscanf(reinterpret_cast<FILE *>(file), format, values);
  va_end(values);
  return result;
}

SELFHOST_API int32_t hfio_Sprintf(char *buffer, const char *format, ...) {
  va_list values;
  va_start(values, format);
  const int result = std::vsprintf(buffer, format, values);
  va_end(values);
  return result;
}

SELFHOST_API void hvis_ProcessErrorReport(ErrorReport *error) {
  ++world.errorsShown;
  *error = nullptr;
}

SELFHOST_API int32_t hvis_QueryYesNo(const char *question, const char *, const char *) {
  // A null question is recorded as an empty string so the count still rises.
  world.questions.push_back(question != nullptr ? question : "");
  return world.answer;
}

// ------------------------------------------------------------- driving

namespace {

int failures = 0;

// A failed check is printed and counted, but the run carries on so one run reports every failure.
void check(bool holds, const std::string &what) {
  if (holds) return;
  ++failures;
  std::fprintf(stderr, "viewer_selfhost: FAILED: %s\n", what.c_str());
}

std::string number(double value) {
  char text[64];
  // Seventeen significant digits tell any two doubles apart, so 0.30000000000000004 does not print
  // as 0.3.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string fileText(const std::string &path) {
  std::string text;
  // A missing file gives an empty string, which fails the comparison instead of crashing.
  if (FILE *file = std::fopen(path.c_str(), "r")) {
    char chunk[256];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    std::fclose(file);
  }
  return text;
}

struct Values {
  // The -1 starting values make any field that attributesGet leaves unwritten visible in the
  // checks.
  double density = -1, bottom = -1, top = -1;
  int32_t planes = -1;
  double rectangle[4] = {-1, -1, -1, -1};
  double colour[3] = {-1, -1, -1};
};

Values valuesOf(FeatureLayer *layer) {
  Values v;
  ErrorReport error = nullptr;
  // Tags and out-pointers alternate, ending with tag 0. Tag 5 takes four pointers and tag 6 takes
  // the three-element colour array.
  layer->methods->attributesGet(layer, &error, 1, &v.density, 2, &v.planes, 3, &v.bottom, 4, &v.top,
                                5, &v.rectangle[0], &v.rectangle[1], &v.rectangle[2],
                                &v.rectangle[3], 6, v.colour, 0);
  return v;
}

void expectValues(const char *when, const Values &v, double density, int32_t planes, double bottom,
                  double top, const double colour[3]) {
  const std::string at = std::string(when) + ": ";
  check(v.density == density, at + "density " + number(v.density));
  check(v.planes == planes, at + "planes " + std::to_string(v.planes));
  check(v.bottom == bottom, at + "bottom " + number(v.bottom));
  check(v.top == top, at + "top " + number(v.top));
  // The rectangle comes back as x min, y min, x max, y max.
  const double rectangle[4] = {world.ground[0], world.ground[2], world.ground[1], world.ground[3]};
  for (int i = 0; i < 4; ++i)
    check(v.rectangle[i] == rectangle[i], at + "ground " + std::to_string(i));
  for (int i = 0; i < 3; ++i)
    check(v.colour[i] == colour[i], at + "colour " + std::to_string(i) + " " + number(v.colour[i]));
}

template <typename Function>
Function entry(void *plugin, const char *name) {
  // A missing export is counted and yields nullptr. main returns after the four lookups if any
  // failed, so no null is called.
  auto function = reinterpret_cast<Function>(dlsym(plugin, name));
  check(function != nullptr, std::string("export ") + name);
  return function;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: viewer_selfhost <fog.so> <work folder>\n");
    return 2;
  }
  // Removed so that the saved-file check can only pass on what this run writes.
  const std::string fogFile = std::string(argv[2]) + "/valley.fog";
  std::remove(fogFile.c_str());

  // With RTLD_LAZY the plug-in's calls into the host are bound when first made, against the host
  // operations this program exports.
  void *plugin = dlopen(argv[1], RTLD_LAZY | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "viewer_selfhost: cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  // RTLD_NOLOAD returns a handle only if the library is already loaded, so null means the plug-in
  // did not pull it in.
  check(dlopen("libviewerhost.so", RTLD_LAZY | RTLD_NOLOAD) == nullptr,
        "loading the plug-in brought in the stand-in viewer's library");

  auto init = entry<UikScript *(*)()>(plugin, "fogvlLayerInterfaceInit");
  auto typeName = entry<const char *(*)()>(plugin, "fogvlLayerGetTypeName");
  auto create = entry<FeatureLayerConstructor>(plugin, "fogvlLayerCreate");
  auto open = entry<FeatureLayerConstructor>(plugin, "fogvlLayerOpen");
  if (failures != 0) return 1;
  // The earlier build lacks this export and rounds its default elevations by
  // multiplying with 0.1.
  const bool earlier = dlsym(plugin, "FOGShowFogProperties") == nullptr;

  // The UI script is parsed once, with the plug-in's 14 script functions.
  check(init() == reinterpret_cast<UikScript *>(&scriptToken), "fogvlLayerInterfaceInit");
  // The file name is only recorded here; it is never opened.
  check(world.scriptFile == "vlfog.uis", "script file " + world.scriptFile);
  check(world.scriptFunctions.size() == 14,
        "script functions: " + std::to_string(world.scriptFunctions.size()));
  check(std::string(typeName()) == "Mist", "type name");

  // A new layer takes the lower half of the scene's elevations.
  char *arguments[] = {const_cast<char *>(fogFile.c_str())};
  // One argument, the fog file path; its name part, "valley", becomes the label.
  FeatureLayer *layer = create(nullptr, 0, 1, arguments);
  check(layer != nullptr && layer->methods != nullptr, "fogvlLayerCreate");
  if (layer == nullptr) return 1;
  const double grey[3] = {0.6, 0.6, 0.6};
  expectValues("created", valuesOf(layer), 0.1, 15, earlier ? 0.30000000000000004 : 0.3,
               earlier ? 0.60000000000000009 : 0.6, grey);
  // The viewer's own hostSelect must survive the plug-in's filling of the table.
  check(layer->methods->hostSelect == hostSelect, "the viewer's own slot was overwritten");
  char *label = layer->methods->labelGet(layer);
  check(label != nullptr && std::string(label) == "valley", "label");
  // The label is a host-heap string, and freeing it keeps the later empty-heap check meaningful.
  hmsc_HeapFree(label);

  // The properties frame's Apply: density, planes, top, bottom, red, green,
  // blue, shown. It changes the layer and asks the scene to redraw.
  const auto found = world.scriptFunctions.find("fogsetfogproperties");
  check(found != world.scriptFunctions.end(), "script function fogsetfogproperties");
  if (found == world.scriptFunctions.end()) return 1;
  // With these values, top is 420.5 and bottom is 120, as the expected values below reflect.
  const char *properties[] = {"0.25", "8", "420.5", "120", "0.5", "0.75", "1", "1"};
  ErrorReport error = nullptr;
  // The argument count 8 matches the eight strings.
  found->second(nullptr, layer, 8, const_cast<char **>(properties), &error);
  // Exactly one redraw is expected for one Apply.
  check(world.redraws == 1, "redraws after Apply: " + std::to_string(world.redraws));
  const double blueish[3] = {0.5, 0.75, 1.0};
  expectValues("applied", valuesOf(layer), 0.25, 8, 120.0, 420.5, blueish);

  // The changed layer asks to be saved on close; yes writes its file.
  check(layer->methods->close(layer) == 0, "close");
  // There is exactly one question, and it names the file being saved.
  check(world.questions.size() == 1 && world.questions[0].find("valley.fog") != std::string::npos,
        "the save question on close");
  // One "%f" line each for bottom, top, red, green, blue, density and planes. The shown flag is
  // not in the file.
  check(fileText(fogFile) ==
            "120.000000\n420.500000\n0.500000\n0.750000\n1.000000\n0.250000\n8.000000\n",
        "the saved fog file: " + fileText(fogFile));
  check(world.blocks.empty(),
        "heap blocks left after close: " + std::to_string(world.blocks.size()));

  // Opened again, the layer holds what was saved and closes without a
  // question.
  layer = open(nullptr, 0, 1, arguments);
  // Open reads the values back from the file written above.
  check(layer != nullptr, "fogvlLayerOpen");
  if (layer == nullptr) return 1;
  expectValues("opened", valuesOf(layer), 0.25, 8, 120.0, 420.5, blueish);
  check(layer->methods->close(layer) == 0, "close after open");
  // The count is still one, because reopening and closing without a change must not ask again.
  check(world.questions.size() == 1, "an unchanged layer asked to be saved");
  check(world.blocks.empty(),
        "heap blocks left after the second close: " + std::to_string(world.blocks.size()));
  check(world.errorsShown == 0, "errors shown: " + std::to_string(world.errorsShown));

  if (failures == 0) std::printf("viewer_selfhost: %s drove every path\n", argv[1]);
  // Status 1 covers any failed check; 2 is reserved for bad usage.
  return failures == 0 ? 0 : 1;
}
