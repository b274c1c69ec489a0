// script_functions.cpp - the Mist layer's script functions: what the menu,
// the layer-stack popup and the properties frame of "vlfog.uis" call. The
// layer-stack commands go straight to the viewer; the rest show and hide a
// layer's own copy of the properties frame, and read and write the values
// it shows. A call without a context layer does nothing and gives no list.
#include "script_functions.h"

#include <climits>
#include <cstdlib>

#include "entry_guard.h"
#include "entry_points.h"
#include "error_report_scope.h"
#include "fog_layer.h"

namespace {

constexpr const char *kPropertiesFrameName = "fogpropertiesframe";
constexpr int32_t kFormatBufferSize = 256;

// The strings "fogsetfogproperties" takes, in order: density, plane count,
// top, bottom, red, green, blue, show flag.
constexpr int32_t kPropertyStringCount = 8;

FogLayer *fogLayerOfContext(void *context) {
  return fogLayerOf(static_cast<FeatureLayer *>(context));
}

// A number as the standard atof reads it. strtod reads the same text the
// same way and, unlike atof, is defined for a number beyond the range of a
// double (it gives an infinity or zero).
double numberOf(const char *text) {
  return std::strtod(text, nullptr);
}

// The show flag as the standard atoi reads it, except that a number beyond
// the 32-bit range is held at the range's end instead of being undefined.
int32_t showFlagOf(const char *text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Brings up layer's properties frame: its own copy, made on the first show
// and kept, with the scene's part as source and the layer as context.
void showProperties(FeatureLayer *layer, ErrorReport *error) {
  FogLayer *fog = fogLayerOf(layer);
  if (fog == nullptr) return;
  if (fog->propertiesShown != 0) {
    uik_FrameDisplay(fog->propertiesFrame, error);
    return;
  }
  if (fog->propertiesFrame == nullptr) {
    UikPart *frame = uik_PartFind(fogLayer_script(), kPropertiesFrameName, error);
    fog->propertiesFrame = frame != nullptr ? uik_PartDup(frame, error) : nullptr;
  }
  // Without a frame (no parsed script yet) the layer stays "not shown", so
  // a later show tries again instead of displaying nothing for good.
  if (fog->propertiesFrame == nullptr) return;
  fog->propertiesShown = 1;

  const auto framePart = sceneOperation(fog->scene, &SceneOps::sceneFramePart);
  UikPart *source = framePart != nullptr ? framePart(fog->scene) : nullptr;
  uik_FrameSourceSet(fog->propertiesFrame, source, error);
  uik_FrameContextSet(fog->propertiesFrame, layer, error);
  uik_FrameDisplay(fog->propertiesFrame, error);
}

// Every script function: its body behind the firewall, with the report the
// host operations write to (the caller's, else one shown at the end).
template <typename Body>
HstrStringList *scriptCall(ErrorReport *error, Body &&body) noexcept {
  return guardEntry(nullptr, [&]() -> HstrStringList * {
    ErrorReportScope report(error);
    return body(report.get());
  });
}

HstrStringList *setVisibility(UikPart *, void *context, int32_t, char **,
                              ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *) -> HstrStringList * {
    if (context != nullptr) scape_ArrangeLayersToggleLayerVisibility(context);
    return nullptr;
  });
}

HstrStringList *raiseToTop(UikPart *caller, void *context, int32_t argumentCount, char **arguments,
                           ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    if (context != nullptr)
      scape_ArrangeLayersRaiseToTop(caller, context, argumentCount, arguments, report);
    return nullptr;
  });
}

HstrStringList *lowerToBottom(UikPart *caller, void *context, int32_t argumentCount,
                              char **arguments, ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    if (context != nullptr)
      scape_ArrangeLayersLowerToBottom(caller, context, argumentCount, arguments, report);
    return nullptr;
  });
}

HstrStringList *deleteLayer(UikPart *caller, void *context, int32_t argumentCount, char **arguments,
                            ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    if (context != nullptr)
      scape_ArrangeLayersDeleteLayer(caller, context, argumentCount, arguments, report);
    return nullptr;
  });
}

HstrStringList *createModelLayer(UikPart *, void *context, int32_t argumentCount, char **arguments,
                                 ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    auto *layerContext = static_cast<LayerContext *>(context);
    if (layerContext == nullptr || layerContext->ops == nullptr ||
        layerContext->ops->createModelLayer == nullptr)
      return nullptr;
    layerContext->ops->createModelLayer(layerContext, argumentCount, arguments, fogvlLayerCreate,
                                        report);
    return nullptr;
  });
}

HstrStringList *hideProperties(UikPart *, void *context, int32_t, char **,
                               ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    FogLayer *fog = fogLayerOfContext(context);
    if (fog == nullptr || fog->propertiesShown == 0) return nullptr;
    fog->propertiesShown = 0;
    uik_FrameRemove(fog->propertiesFrame, report);
    return nullptr;
  });
}

HstrStringList *showFogProperties(UikPart *, void *context, int32_t, char **,
                                  ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    auto *layerContext = static_cast<LayerContext *>(context);
    if (layerContext == nullptr || layerContext->ops == nullptr ||
        layerContext->ops->findLayerByType == nullptr)
      return nullptr;
    FeatureLayer *layer = layerContext->ops->findLayerByType(layerContext, fogLayerTypeName);
    if (layer != nullptr) showProperties(layer, report);
    return nullptr;
  });
}

HstrStringList *setFogProperties(UikPart *, void *context, int32_t argumentCount, char **arguments,
                                 ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    FogLayer *fog = fogLayerOfContext(context);
    if (fog == nullptr) return nullptr;
    // Fewer than eight strings, or a missing one, changes nothing: the call
    // never reads past what it was given, and a layer is never half-updated.
    if (argumentCount < kPropertyStringCount || arguments == nullptr) return nullptr;
    for (int32_t i = 0; i < kPropertyStringCount; ++i)
      if (arguments[i] == nullptr) return nullptr;

    const double values[7] = {numberOf(arguments[0]), numberOf(arguments[1]),
                              numberOf(arguments[2]), numberOf(arguments[3]),
                              numberOf(arguments[4]), numberOf(arguments[5]),
                              numberOf(arguments[6])};
    double *const fields[7] = {
        &fog->density, &fog->planeCount, &fog->topElevation, &fog->bottomElevation,
        &fog->red,     &fog->green,      &fog->blue};

    // Exact comparison in field order; a NaN on either side differs. Equal
    // values leave the flag as it was.
    for (int i = 0; i < 7; ++i) {
      if (!(values[i] == *fields[i])) {
        fog->modified = 1;
        break;
      }
    }
    for (int i = 0; i < 7; ++i) *fields[i] = values[i];
    fog->visible = showFlagOf(arguments[7]);

    if (const auto redraw = sceneOperation(fog->scene, &SceneOps::sceneRedraw))
      redraw(fog->scene, nullptr, nullptr, report);
    return nullptr;
  });
}

HstrStringList *getFogColor(UikPart *, void *context, int32_t, char **,
                            ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    FogLayer *fog = fogLayerOfContext(context);
    if (fog == nullptr) return nullptr;
    HstrStringList *list = hstr_StringListCreate(3, report);
    if (list == nullptr || list->strings == nullptr || list->count < 3) return list;
    const double components[3] = {fog->red, fog->green, fog->blue};
    for (int i = 0; i < 3; ++i) {
      char buffer[kFormatBufferSize];
      hfio_Sprintf(buffer, "%g", components[i]);
      list->strings[i] = hstr_Duplicate(buffer);
    }
    return list;
  });
}

// The getters of one number: a one-entry list of the value the field gives.
template <double (*Value)(const FogLayer &)>
HstrStringList *getValue(UikPart *, void *context, int32_t, char **, ErrorReport *error) noexcept {
  return scriptCall(error, [&](ErrorReport *report) -> HstrStringList * {
    FogLayer *fog = fogLayerOfContext(context);
    if (fog == nullptr) return nullptr;
    double value = Value(*fog);
    return hstr_DoubleToStringList(1, &value, report);
  });
}

double densityOf(const FogLayer &fog) {
  return fog.density;
}
double planeCountOf(const FogLayer &fog) {
  return fog.planeCount;
}
double topElevationOf(const FogLayer &fog) {
  return fog.topElevation;
}
double bottomElevationOf(const FogLayer &fog) {
  return fog.bottomElevation;
}
double showFlagAsNumber(const FogLayer &fog) {
  return fog.visible != 0 ? 1.0 : 0.0;
}

} // namespace

const ScriptFunctionEntry scriptFunctionTable[] = {
    {"setvisibility", setVisibility},
    {"raisetotop", raiseToTop},
    {"lowertobottom", lowerToBottom},
    {"deletelayer", deleteLayer},
    {"fogcreatemodellayer", createModelLayer},
    {"foghidefogproperties", hideProperties},
    {"fogshowfogproperties", showFogProperties},
    {"fogsetfogproperties", setFogProperties},
    {"foggetfogcolor", getFogColor},
    {"foggetfogdensity", getValue<densityOf>},
    {"foggetfoglayernumber", getValue<planeCountOf>},
    {"foggetfogtopelevel", getValue<topElevationOf>},
    {"foggetfogbottomelevel", getValue<bottomElevationOf>},
    {"foggetshowfog", getValue<showFlagAsNumber>},
    {nullptr, nullptr},
};

#if !defined(FOG_EARLIER_BUILD)
HstrStringList *FOGShowFogProperties(UikPart *caller, void *context, int32_t argumentCount,
                                     char **arguments, ErrorReport *error) noexcept {
  return showFogProperties(caller, context, argumentCount, arguments, error);
}
#endif
