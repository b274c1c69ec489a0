// preview.h - the picture of the fog texture that the host's material editor
// shows.
//
// dlmTextureDisplay renders the module's default parameters at animation time
// 0 over u and v from 0 to 0.5, as dlmTextureProcedure once per pixel with a
// sample addressed by u and v would, into a buffer the host supplies. Each
// row is planar: the red bytes of its pixels, then the green, then the blue.
// The same export answers the host's question about the preferred size.
#pragma once

#include <cstdint>

#include "exports.h"

// dlmTextureDisplay and PREVIEW_ABORTED are declared with the other exports.

// A colour component as a byte: 255 above 255, 0 below 0 or for a value that
// is not a number, else the value truncated toward zero. Inline, as it runs
// three times a pixel.
inline uint8_t previewByte(float component) {
  if (component > 255.0f) return 255;
  if (!(component >= 0.0f)) return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(component));
}
