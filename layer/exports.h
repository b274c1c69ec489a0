// exports.h - everything the scene viewer finds by name in the Mist layer
// plug-in (viewer/fog.so), each with its contract. The build takes the
// linker's export list from the FOG_EXPORT declarations of this file, and a
// test holds the library's dynamic symbol table to them: an export is added
// here or nowhere. Lines inside the FOG_EARLIER_BUILD block are left out of
// the earlier build.
//
// How the viewer uses them: it loads fog.so with dlopen, calls
// fogvlLayerInterfaceInit once before anything else, and makes layers with
// fogvlLayerCreate or fogvlLayerOpen; from then on it reaches each layer
// through the FeatureLayerMethods slots those fill. One call at a time, on
// the viewer's thread. No export lets an exception out: each turns one into
// the failure result its contract names.
#pragma once

#include <cstdint>

#include "viewer_host.h"

#define FOG_EXPORT extern "C" __attribute__((visibility("default")))

// Parses "vlfog.uis" with the plug-in's script functions on the first call
// and returns the script, owned by the plug-in for the life of the process;
// later calls return the same script. A failed parse is shown through
// hvis_ProcessErrorReport and gives null; the next call parses again.
FOG_EXPORT UikScript *fogvlLayerInterfaceInit(void) noexcept;

// The constant "Mist" (not a copy; never freed).
FOG_EXPORT const char *fogvlLayerGetTypeName(void) noexcept;

// Stores new host-heap copies of "Mist" and of the file type "fog"; the
// caller owns both. A null out pointer is skipped; a copy the heap cannot
// make is stored as null.
FOG_EXPORT void fogvlLayerGetInterfaceFileTypeDef(char **typeName, char **fileType) noexcept;

// -1, whatever the host passes: the plug-in does not identify files by title.
FOG_EXPORT int32_t fogFileTitleIdentify(void) noexcept;

// Null: the layer type has no extension list.
FOG_EXPORT void *fogInstanceExtListGet(void) noexcept;

// A new Mist layer for `hostLayer`, owned by the viewer until its close slot:
// fog over the scene's ground rectangle from its lower elevation half-way up
// to its upper one, both rounded to one decimal; grey (0.6), density 0.1,
// 15 planes, visible. The first argument string (read even when the count is
// 0; a null array means none) names the fog file; the strings are copied.
// Null when the host heap runs out or the host layer has no scene.
FOG_EXPORT FeatureLayer *fogvlLayerCreate(HostLayer *hostLayer, int32_t hostArgument,
                                          int32_t argumentCount, char **arguments) noexcept;

// A new Mist layer read from the fog file named by the first argument string
// (the other arguments as for fogvlLayerCreate), not marked modified. A file
// that cannot be opened gives the new layer unchanged, with its file name; a
// file that opens but does not hold seven numbers gives null (the layer is
// released again). Failures the viewer reports are shown through
// hvis_ProcessErrorReport. Null also when the layer itself cannot be made.
FOG_EXPORT FeatureLayer *fogvlLayerOpen(HostLayer *hostLayer, int32_t hostArgument,
                                        int32_t argumentCount, char **arguments) noexcept;

#if !defined(FOG_EARLIER_BUILD)
// The script function "fogshowfogproperties": asks the context (a
// LayerContext) for its Mist layer and shows that layer's properties frame;
// does nothing when there is none. Failures go to `error` when given, else
// they are shown. Always null.
FOG_EXPORT HstrStringList *FOGShowFogProperties(UikPart *caller, void *context,
                                                int32_t argumentCount, char **arguments,
                                                ErrorReport *error) noexcept;
#endif
