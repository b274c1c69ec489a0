// entry_points.h - the plug-in's module-wide state, owned by entry_points.cpp
// (its only writer): the parsed UI script and the type name. The exports
// themselves are declared in exports.h. The library does nothing when it is
// loaded or unloaded; the viewer calls fogvlLayerInterfaceInit before it
// uses anything else.
#pragma once

#include "exports.h"
#include "viewer_host.h"

// The parsed UI script "vlfog.uis": null until fogvlLayerInterfaceInit has
// parsed it, then kept for the life of the process. Read by the menu, the
// popup and the properties frame.
UikScript *fogLayer_script();

// Puts the parsed script back to `script`: null as a freshly loaded library
// has it, or a script saved earlier. The viewer never needs this; tests use
// it to start from a library that has not parsed yet.
void fogLayer_resetScript(UikScript *script);

// The layer type's name, "Mist": one constant, handed out and printed
// wherever the layer names its type.
extern const char fogLayerTypeName[];
