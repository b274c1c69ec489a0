// layer_create.h - making a Mist layer: fogvlLayerCreate (declared with the
// other exports in exports.h) works out the default slab from the scene.
#pragma once

#include "exports.h"
