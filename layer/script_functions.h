// script_functions.h - the functions the plug-in's UI script "vlfog.uis"
// calls by name: the layer-stack commands, creating a Mist layer, showing and
// hiding a layer's properties frame, and reading and writing the values the
// frame shows. The table is registered with the toolkit when the script is
// parsed; every function has the ScriptFunction signature of viewer_host.h.
// "fogshowfogproperties" is also exported as FOGShowFogProperties
// (exports.h).
//
// Every function is noexcept and gives null on any failure. Failures of the
// host operations they call go to the caller's error report when the toolkit
// gives one, else they are shown.
#pragma once

#include "exports.h"
#include "viewer_host.h"

// The 14 script functions in their fixed order, ended by a (null, null) pair.
extern const ScriptFunctionEntry scriptFunctionTable[];
