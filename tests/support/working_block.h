// working_block.h - the texture module's working parameter block opened for
// writing, for tests that preset or poison it to see what a parse, a
// default-list build or a new instance makes of it.
#pragma once

#include "fog_params.h"

// The block itself is the module's and not constant; only the view the
// module publishes is.
inline FogTextureParams &workingBlockForTest() {
  return const_cast<FogTextureParams &>(currentFogParams);
}
