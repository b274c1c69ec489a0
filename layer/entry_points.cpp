// entry_points.cpp - the plug-in's exports that are not a layer constructor:
// the one-time parse of the UI script and the type and file type the viewer
// asks for. The parsed script lives here and nowhere else.
#include "entry_points.h"

#include "entry_guard.h"
#include "error_report_scope.h"
#include "script_functions.h"

const char fogLayerTypeName[] = "Mist";

namespace {

UikScript *pluginScript = nullptr;

// The kinds of the (kind, value) pairs uik_ParseVa takes after its error
// report: 1 hands it a table of script functions, 0 ends the list.
constexpr int32_t kParseEnd = 0;
constexpr int32_t kParseFunctionTable = 1;

} // namespace

UikScript *fogLayer_script() {
  return pluginScript;
}

void fogLayer_resetScript(UikScript *script) {
  pluginScript = script;
}

UikScript *fogvlLayerInterfaceInit(void) noexcept {
  return guardEntry(nullptr, [] {
    if (pluginScript != nullptr) {
      return pluginScript;
    }
    // A failed parse is shown, since without its script the Mist layer has
    // no properties, menu or popup; the next call tries again.
    ErrorReportScope report;
    UikRoot *root = uik_GetTheRoot();
    UikPart *rootPart = root != nullptr ? root->rootPart : nullptr;
    pluginScript = uik_ParseVa(nullptr, "vlfog.uis", rootPart, report.get(), kParseFunctionTable,
                               scriptFunctionTable, kParseEnd);
    return pluginScript;
  });
}

const char *fogvlLayerGetTypeName(void) noexcept {
  return fogLayerTypeName;
}

void fogvlLayerGetInterfaceFileTypeDef(char **typeName, char **fileType) noexcept {
  guardEntry([&] {
    if (typeName != nullptr) {
      *typeName = hstr_Duplicate(fogLayerTypeName);
    }
    if (fileType != nullptr) {
      *fileType = hstr_Duplicate("fog");
    }
  });
}

int32_t fogFileTitleIdentify(void) noexcept {
  return -1;
}

void *fogInstanceExtListGet(void) noexcept {
  return nullptr;
}
