// layers.cpp - feature layers in the stand-in viewer: making and freeing the
// host layer object with its method table, the host's own default slots,
// each scene's layer stack with its four arrange commands, and the context
// object UI script calls use to find or make layers.
#include <cstring>

#include "error_report.h"
#include "scene_state.h"

namespace {

using viewerhost::LayerStackEntry;
using viewerhost::SceneState;

// The host's own entries: a layer whose slots a plug-in did not fill draws
// nothing, names nothing and saves nothing.
int32_t defaultClose(FeatureLayer *layer) {
  // The part of the layer that is on the host heap is freed, after it is taken out of any stack,
  // and 0 is reported; a plug-in that keeps its own data in the layer must put its own close in
  // this slot.
  scape_FeatureLayerFree(layer);
  return 0;
}
void defaultSelect(FeatureLayer *) {}
int32_t defaultDraw(FeatureLayer *, double, double, double, const ViewPoint *, double, double,
                    void *) {
  return 0;
}
void *defaultExtList() {
  return nullptr;
}
void defaultBoundsGet(FeatureLayer *, double *) {}
char *defaultFileNameGet(FeatureLayer *) {
  return nullptr;
}
const char *defaultTypeNameGet() {
  return "Layer";
}
// Nothing is written, so the save cannot report success.
int32_t defaultSave(FeatureLayer *) {
  return -1;
}
UikCanvas *defaultStackIconGet(FeatureLayer *, UikCanvas *, int32_t, ErrorReport *) {
  return nullptr;
}
void defaultRefresh(FeatureLayer *) {}
void defaultScriptCommandWrite(FeatureLayer *, HfioFile *) {}
char *defaultLabelGet(FeatureLayer *) {
  // The label is a fresh copy made with hstr_Duplicate rather than the static type-name string.
  return hstr_Duplicate(defaultTypeNameGet());
}
UikPart *defaultMenuGet(FeatureLayer *) {
  return nullptr;
}
void defaultPopupGet(FeatureLayer *, const char **popupName, UikScript **script) {
  // Each out-pointer is written only when it is given; both come back null, so the layer offers no
  // popup.
  if (popupName != nullptr) *popupName = nullptr;
  if (script != nullptr) *script = nullptr;
}
void defaultTimeStep(FeatureLayer *, double) {}
void defaultAttributesSet(FeatureLayer *, ErrorReport *, ...) {}
void defaultPick(FeatureLayer *, double, double) {}
int32_t defaultAttributesGet(FeatureLayer *, ErrorReport *, ...) {
  return 0;
}

// The table is filled by position, so its order must match the declaration of FeatureLayerMethods:
// defaultExtList fills two slots, defaultDraw fills two, and one slot stays null.
const FeatureLayerMethods kDefaultMethods = {
    defaultClose,         defaultSelect,      defaultDraw,
    defaultExtList,       defaultExtList,     defaultBoundsGet,
    defaultFileNameGet,   defaultTypeNameGet, defaultSave,
    defaultStackIconGet,  defaultRefresh,     defaultScriptCommandWrite,
    defaultLabelGet,      defaultMenuGet,     defaultPopupGet,
    defaultTimeStep,      defaultDraw,        nullptr,
    defaultAttributesSet, defaultPick,        defaultAttributesGet,
};

void closeLayer(FeatureLayer *layer) {
  // Closing goes through the layer's own close slot, so a plug-in's close runs; with the defaults
  // it ends in scape_FeatureLayerFree. A layer with no table or no close slot is left alone.
  if (layer->methods != nullptr && layer->methods->close != nullptr) layer->methods->close(layer);
}

// The stack entry of a script call's context layer; null (with the error
// report set when there is one) when no stack holds it.
SceneState *arrangeTarget(void *context, std::size_t *index, ErrorReport *error, const char *what) {
  // stackHolding finds the scene whose stack holds the context's layer and writes that layer's
  // position into `index`.
  SceneState *scene = viewerhost::stackHolding(viewerhost::layerOfContext(context), index);
  if (scene == nullptr)
    viewerhost::setError(error, std::string(what) + ": the layer is in no layer stack");
  return scene;
}

FeatureLayer *findLayerByType(LayerContext *context, const char *typeName) {
  if (context == nullptr || typeName == nullptr) return nullptr;
  // The LayerContext handed out by sceneLayerContext is the scene's own context member, so it is
  // read back here as a SceneContext.
  SceneState *scene =
      viewerhost::sceneState(static_cast<viewerhost::SceneContext *>(context)->scene);
  if (scene == nullptr) return nullptr;
  // The search starts at index 0, which is the top because addLayer inserts at the front. The
  // topmost layer whose type name matches exactly is returned.
  for (const LayerStackEntry &entry : scene->stack) {
    const FeatureLayerMethods *methods = entry.layer->methods;
    if (methods == nullptr || methods->typeNameGet == nullptr) continue;
    const char *name = methods->typeNameGet();
    if (name != nullptr && std::strcmp(name, typeName) == 0) return entry.layer;
  }
  return nullptr;
}

FeatureLayer *createModelLayer(LayerContext *context, int32_t argumentCount, char **arguments,
                               FeatureLayerConstructor constructor, ErrorReport *error) {
  SceneState *scene =
      context != nullptr
          ? viewerhost::sceneState(static_cast<viewerhost::SceneContext *>(context)->scene)
          : nullptr;
  if (scene == nullptr || constructor == nullptr) {
    viewerhost::setError(error, "createModelLayer: no scene or no constructor");
    return nullptr;
  }
  // A negative count, or a positive count with no array, is refused before the constructor can
  // read past the strings.
  if (argumentCount < 0 || (argumentCount > 0 && arguments == nullptr)) {
    viewerhost::setError(error, "createModelLayer: bad argument strings");
    return nullptr;
  }
  // The constructor reads the first argument string even when there are
  // none; it then sees a null entry.
  char *noArguments[1] = {nullptr};
  // The constructor is given the scene's host layer, so the new layer belongs to this scene even
  // before it is stacked.
  FeatureLayer *layer =
      constructor(&scene->hostLayer, 0, argumentCount, argumentCount > 0 ? arguments : noArguments);
  if (layer == nullptr) {
    viewerhost::setError(error, "createModelLayer: the layer could not be made");
    return nullptr;
  }
  // addLayer refuses a layer that is already in some stack. The layer is then closed, so the
  // constructor's work is not left behind.
  if (!viewerhost::addLayer(scene, layer)) {
    closeLayer(layer);
    viewerhost::setError(error, "createModelLayer: the layer could not be added to the stack");
    return nullptr;
  }
  return layer;
}

const LayerContextOps kContextOps = {findLayerByType, createModelLayer};

} // namespace

FeatureLayer *scape_FeatureLayerCreate() {
  // Both blocks come from the host heap, so the heap's live-block count and a planned allocation
  // failure both cover layer creation.
  auto *layer = static_cast<FeatureLayer *>(hmsc_HeapMalloc(sizeof(FeatureLayer)));
  if (layer == nullptr) return nullptr;
  FeatureLayerMethods *methods = nullptr;
  try {
    methods = static_cast<FeatureLayerMethods *>(hmsc_HeapMalloc(sizeof(FeatureLayerMethods)));
  } catch (...) {
    // The heap may be told to fail by throwing; the half-made layer goes.
    hmsc_HeapFree(layer);
    throw;
  }
  if (methods == nullptr) {
    hmsc_HeapFree(layer);
    return nullptr;
  }
  *methods = kDefaultMethods;
  *layer = FeatureLayer{nullptr, methods, nullptr, 0};
  return layer;
}

void scape_FeatureLayerFree(FeatureLayer *layer) {
  if (layer == nullptr) return;
  // A freed layer must not linger in a stack.
  viewerhost::removeLayer(layer);
  // The method table is freed first and the layer second; both were allocated with hmsc_HeapMalloc
  // in scape_FeatureLayerCreate.
  hmsc_HeapFree(layer->methods);
  hmsc_HeapFree(layer);
}

void scape_ArrangeLayersToggleLayerVisibility(void *context) {
  std::size_t index = 0;
  // This command takes no error report, so a layer that is in no stack is ignored without any
  // report.
  SceneState *scene = arrangeTarget(context, &index, nullptr, "setvisibility");
  if (scene == nullptr) return;
  // Only the shown flag changes; the layer keeps its place in the stack.
  scene->stack[index].shown = !scene->stack[index].shown;
  ++scene->redraws;
}

void scape_ArrangeLayersRaiseToTop(UikPart *, void *context, int32_t, char **, ErrorReport *error) {
  std::size_t index = 0;
  SceneState *scene = arrangeTarget(context, &index, error, "raisetotop");
  if (scene == nullptr) return;
  // The entry is copied before the erase, because the erase invalidates `scene->stack[index]`.
  LayerStackEntry entry = scene->stack[index];
  scene->stack.erase(scene->stack.begin() + static_cast<std::ptrdiff_t>(index));
  scene->stack.insert(scene->stack.begin(), entry);
  ++scene->redraws;
}

void scape_ArrangeLayersLowerToBottom(UikPart *, void *context, int32_t, char **,
                                      ErrorReport *error) {
  std::size_t index = 0;
  SceneState *scene = arrangeTarget(context, &index, error, "lowertobottom");
  if (scene == nullptr) return;
  LayerStackEntry entry = scene->stack[index];
  scene->stack.erase(scene->stack.begin() + static_cast<std::ptrdiff_t>(index));
  // The back of the vector is the bottom of the stack, the opposite end from where addLayer puts
  // new layers.
  scene->stack.push_back(entry);
  ++scene->redraws;
}

void scape_ArrangeLayersDeleteLayer(UikPart *, void *context, int32_t, char **,
                                    ErrorReport *error) {
  std::size_t index = 0;
  SceneState *scene = arrangeTarget(context, &index, error, "deletelayer");
  if (scene == nullptr) return;
  FeatureLayer *layer = scene->stack[index].layer;
  // The entry is erased before the close. The close then finds the layer in no stack, and the
  // redraw is counted only once, here.
  scene->stack.erase(scene->stack.begin() + static_cast<std::ptrdiff_t>(index));
  ++scene->redraws;
  closeLayer(layer);
}

namespace viewerhost {

const LayerContextOps *sceneContextOps() {
  return &kContextOps;
}

std::vector<LayerStackEntry> layerStack(Scene *scene) {
  SceneState *state = sceneState(scene);
  // The caller gets a copy of the stack; an unknown scene gives an empty one.
  return state != nullptr ? state->stack : std::vector<LayerStackEntry>{};
}

bool addLayer(Scene *scene, FeatureLayer *layer) {
  SceneState *state = sceneState(scene);
  // The check runs across all scenes, so a layer can be in at most one stack, and only once.
  if (state == nullptr || layer == nullptr || stackHolding(layer, nullptr) != nullptr) return false;
  // A new layer goes on top: with layers A then B added, the stack reads B, A.
  state->stack.insert(state->stack.begin(), LayerStackEntry{layer, true});
  // The layer is tied to this scene's host layer, the same one createModelLayer passes to the
  // constructor.
  layer->hostLayer = &state->hostLayer;
  ++state->redraws;
  return true;
}

bool removeLayer(FeatureLayer *layer) {
  std::size_t index = 0;
  SceneState *scene = stackHolding(layer, &index);
  if (scene == nullptr) return false;
  scene->stack.erase(scene->stack.begin() + static_cast<std::ptrdiff_t>(index));
  ++scene->redraws;
  return true;
}

Scene *sceneOfLayer(FeatureLayer *layer) {
  return stackHolding(layer, nullptr);
}

LayerContext *sceneLayerContext(Scene *scene) {
  SceneState *state = sceneState(scene);
  // The context is a member of the scene state, so it is valid only as long as the scene is.
  return state != nullptr ? &state->context : nullptr;
}

} // namespace viewerhost
