// Fuzzes the stand-in toolkit's UI script parser (uik_ParseVa): the input
// is the script, parsed with the layer's script functions registered. A
// script that parses has its parts found by the names the layer looks up.
#include <cstdint>
#include <string>

#include "fuzz_files.h"
#include "script_functions.h"
#include "ui_control.h"
#include "viewer_control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = writeFuzzFile("fuzz.uis", data, size);
  if (path.empty()) return 0;
  ErrorReport error = nullptr;
  UikScript *script =
      uik_ParseVa(nullptr, path.c_str(), nullptr, &error, 1, scriptFunctionTable, 0);
  if (script != nullptr) {
    for (const char *name : {"vlfogmenu", "vlfog_stacker_popup", "fogpropertiesframe"}) {
      ErrorReport findError = nullptr;
      uik_PartFind(script, name, &findError);
      hvis_ProcessErrorReport(&findError);
      ErrorReport menuError = nullptr;
      uik_FindMenu(script, name, &menuError);
      hvis_ProcessErrorReport(&menuError);
    }
  }
  hvis_ProcessErrorReport(&error);
  viewerhost::clearErrorLog();
  return 0;
}
