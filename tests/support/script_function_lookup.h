// script_function_lookup.h - a script function of the layer plug-in found by
// the name the UI script calls it by, as the toolkit finds it.
#pragma once

#include <cstring>

#include "script_functions.h"

inline ScriptFunction scriptFunction(const char *name) {
  for (const ScriptFunctionEntry *entry = scriptFunctionTable; entry->name != nullptr; ++entry) {
    if (std::strcmp(entry->name, name) == 0) return entry->function;
  }
  return nullptr;
}
