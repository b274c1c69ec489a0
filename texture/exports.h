// exports.h - everything the CAD renderer finds by name in the fog texture
// module (cad/fog.so), each with its contract. The build takes the linker's
// export list from the FOG_EXPORT declarations of this file, and a test
// holds the library's dynamic symbol table to them: an export is added here
// or nowhere.
//
// How the renderer uses them: it loads cad/fog.so with dlopen, calls
// initialize with its handle for the module, then dlmTextureCleanup, whose
// first call runs the one-time set-up (module description, default parameter
// list, dlmProcInfo). After that it calls dlmTextureProcedure once per
// shading point, dlmTextureDisplay for the material editor's picture, and
// dlmTextureCleanup again whenever the cached material instances are to be
// dropped. One call at a time, on the host's thread. No export lets an
// exception out: each turns one into the failure result its contract names.
#pragma once

#include <cstdint>

#include "cad_host.h"

#define FOG_EXPORT extern "C" __attribute__((visibility("default")))

// The record the renderer reads the module's capabilities from. The module
// only sets the three lowest bits of the first word; the rest is the host's.
struct DlmProcInfo {
  uint32_t capabilities;
  uint8_t hostReserved[2048];
};

inline constexpr uint32_t PROC_INFO_BITS = 0x7;

// Result of a preview stopped before its last pixel.
inline constexpr int32_t PREVIEW_ABORTED = 0x8000;

using PreviewAbortTest = int32_t (*)(void);

// Zero until the first dlmTextureCleanup sets PROC_INFO_BITS in its first
// word. Owned by the module; the host reads it.
FOG_EXPORT DlmProcInfo dlmProcInfo;

// Handle of the host string list holding the default parameter text, one
// member per parameter; null until the set-up has built it (it stays null
// when the set-up ran with a non-zero dialogMode). Made by the module through
// the host and never freed by it.
FOG_EXPORT XelStringList dlmTextureParameters;

// Records the third argument as the host's handle for the module; the first
// two are not read. Returns 0.
FOG_EXPORT int32_t initialize(int32_t unused1, int32_t unused2, int32_t moduleHandle) noexcept;

// First call: the one-time set-up with `dialogMode`. Every call: frees all
// cached instances and the fallback material. A failure inside leaves the
// module usable.
FOG_EXPORT void dlmTextureCleanup(int32_t dialogMode) noexcept;

// Fills `color` (the host's) for one sample (the host's) and returns `color`;
// a null `color` is returned as it is. A sample that no instance can serve
// (memory exhausted, null sample, any failure inside) is clear: no colour,
// transparency 255. Runs the one-time set-up first if the host has not called
// dlmTextureCleanup yet.
FOG_EXPORT TextureColor *dlmTextureProcedure(TextureColor *color,
                                             const TextureSample *sample) noexcept;

// Forgets the per-view transform state of every cached instance, so the next
// sample of each sets its view up again. Returns 0.
FOG_EXPORT int32_t dlmResetTransform(void) noexcept;

// The material editor's picture of the default fog. `image` null: writes the
// preferred width and height into `size` (when given) and returns 0.
// Otherwise draws size[0] x size[1] pixels (non-positive or missing sizes
// take the defaults, 256 x 256) into `image`, which the host owns and which
// must hold 3 x width x height bytes, each row planar (red bytes, green,
// blue), calling `abortTest` (when given) before every pixel. Returns 0 for a
// complete picture; PREVIEW_ABORTED when the abort test stopped it, the
// preview could not be prepared or a failure stopped it, with the bytes from
// the stopping pixel on left untouched. Whatever it turned off or redirected
// (the host's user-abort handling, the active parameter block) is restored
// on every way out, and the host is told the picture ended.
FOG_EXPORT int32_t dlmTextureDisplay(uint8_t *image, int32_t *size,
                                     PreviewAbortTest abortTest) noexcept;
