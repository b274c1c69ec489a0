// layer_methods.cpp - the slots of a Mist layer that the viewer calls for its
// layer stack and its command scripts, and the layer's close.
#include "layer_methods.h"

#include "entry_guard.h"
#include "entry_points.h"
#include "error_report_scope.h"
#include "fog_file.h"
#include "fog_layer.h"

namespace {

constexpr int32_t kLabelSize = 256;
constexpr int32_t kCloseFailed = -1;

} // namespace

int32_t fogLayer_close(FeatureLayer *layer) noexcept {
  return guardEntry(kCloseFailed, [&] {
    FogLayer *fog = fogLayerOf(layer);
    if (fog != nullptr) {
      fogFile_offerSave(layer);
      // The frame copy is the layer's whether it is on display or hidden;
      // either way nothing else would ever free it.
      if (fog->propertiesFrame != nullptr) {
        ErrorReportScope report;
        uik_PartFree(fog->propertiesFrame, report.get());
        fog->propertiesFrame = nullptr;
        fog->propertiesShown = 0;
      }
    }
    return fogLayer_release(layer);
  });
}

char *fogLayer_fileNameGet(FeatureLayer *layer) noexcept {
  return guardEntry(nullptr, [&]() -> char * {
    FogLayer *fog = fogLayerOf(layer);
    return fog != nullptr ? hstr_Duplicate(fog->fileName) : nullptr;
  });
}

namespace {

// Whether a text can stand between double quotes on a command line: the
// line has no escapes, so a quote would end the text early and a line break
// would end the command, and a reader refuses other control characters.
bool quotable(const char *text) {
  if (text == nullptr) return true;
  for (const char *c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte == '"' || (byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

} // namespace

void fogLayer_scriptCommandWrite(FeatureLayer *layer, HfioFile *file) noexcept {
  guardEntry([&] {
    FogLayer *fog = fogLayerOf(layer);
    if (fog == nullptr || file == nullptr) return;
    bool carried = true;
    for (int32_t i = 0; fog->arguments != nullptr && i < fog->argumentCount; ++i)
      carried = carried && quotable(fog->arguments[i]);
    if (!carried) {
      // A line that read back differently, or as further commands, would be
      // worse than none; the comment says why the layer is missing.
      hfio_Fprintf(file,
                   "\t# a Mist layer is left out: its file name holds a double quote or a control "
                   "character, which a command line cannot carry\n");
      return;
    }
    hfio_Fprintf(file, "\tADDFEATURELAYER \"%s\" ", fogLayerTypeName);
    if (fog->arguments != nullptr) {
      for (int32_t i = 0; i < fog->argumentCount; ++i) {
        const char *argument = fog->arguments[i];
        hfio_Fprintf(file, "\"%s\" ", argument != nullptr ? argument : "");
      }
    }
    hfio_Fprintf(file, ";\n");
  });
}

char *fogLayer_labelGet(FeatureLayer *layer) noexcept {
  return guardEntry(nullptr, [&]() -> char * {
    FogLayer *fog = fogLayerOf(layer);
    if (fog == nullptr) return nullptr;
    if (fog->fileName == nullptr) return hstr_Duplicate(fogLayerTypeName);
    char label[kLabelSize];
    label[0] = '\0';
    hstr_GetNamePart(fog->fileName, label, kLabelSize);
    label[kLabelSize - 1] = '\0';
    return hstr_Duplicate(label);
  });
}

UikPart *fogLayer_menuGet(FeatureLayer *) noexcept {
  return guardEntry(nullptr, []() -> UikPart * {
    UikScript *script = fogLayer_script();
    if (script == nullptr) return nullptr;
    Scene *scene = scape_ViewerGetScene();
    const auto framePart = sceneOperation(scene, &SceneOps::sceneFramePart);
    if (framePart == nullptr) return nullptr;
    UikPart *scenePart = framePart(scene);
    ErrorReportScope report;
    UikPart *menu = uik_FindMenu(script, "vlfogmenu", report.get());
    if (menu == nullptr) return nullptr;
    return uik_MenuExtract(menu, scenePart, report.get());
  });
}

void fogLayer_popupGet(FeatureLayer *, const char **popupName, UikScript **script) noexcept {
  guardEntry([&] {
    if (popupName != nullptr) *popupName = "vlfog_stacker_popup";
    if (script != nullptr) *script = fogLayer_script();
  });
}
