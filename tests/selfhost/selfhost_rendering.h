// selfhost_rendering.h - the self-providing CAD host's own rendering library
// (built as libcadrender.so, the name the texture module loads): a table of
// materials the host fills, and counts of the materials the module made and
// freed.
#pragma once

#include "cad_host.h"

extern "C" {
// Adds a material to the table that xelMaterial_findFromId searches; the
// caller keeps it alive.
__attribute__((visibility("default"))) void selfhostRendering_addMaterial(XelMaterial *material);
// Materials made by xelMaterial_create and not yet freed.
__attribute__((visibility("default"))) int selfhostRendering_liveMaterials(void);
}
