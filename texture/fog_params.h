// fog_params.h - the fog texture's parameter block, its defaults, the table
// that names, types and locates each parameter, and the module description.
// This unit is the only writer of the module's blocks; the rest of the module
// changes them through the named operations at the end.
//
// A FogTextureParams block holds the twelve parameters a material gives the
// fog plus three working fields (useUV, animated, timeSource). The module
// keeps three blocks of its own: the constant defaults, the working block
// that the parameter text is parsed into, and a pointer to the block that a
// parse or a new instance starts from. The module description records the
// module-wide values handed over once, at the first dlmTextureCleanup.
//
// All of it is module-wide state without locks: the host calls the module
// from one thread, one call at a time.
#pragma once

#include <cstdint>

#include "cad_host.h"
#include "parameter_descriptor.h"

// The fog parameters of one material. Plain record, fields in this order.
struct FogTextureParams {
  int32_t relativeCoords;    // non-zero: subtract the sample's relative origin
  float driftSpeed;          // pattern units per second along x
  float swirlSpeed;          // degrees per second around the swirl ellipse
  double patternScaleZ;      // the map supplies x and y
  double patternOffsetZ;     // the map supplies x and y
  char primaryColorName[20]; // display name, terminated within the 20 bytes
  double primaryColor[3];    // red, green, blue, nominally 0..1
  float minimumDensity;      // density where the pattern is thinnest
  float maximumDensity;      // density where the pattern is thickest
  float thickness;           // gain on the second fractal sum
  float contrast;            // exponent applied to the scaled sum
  float levelOfDetail;       // octaves, fractional allowed
  int32_t useUV;             // working: shade at (u, v) instead of the 3-D point
  int32_t animated;          // working: drift or swirl is non-zero
  const double *timeSource;  // working: where the animation time is read; never null
};

// The bytes copied between parameter blocks and reserved for an instance's
// block. The host's 32-bit layout has 112; here the block is larger because
// timeSource is a 64-bit address, and the whole block must be copied.
inline constexpr uint32_t FOG_PARAM_BLOCK_SIZE = sizeof(FogTextureParams);

// Holds 0.0 from load to unload and is never written; a block without a live
// animation clock reads its time here.
extern const double staticZeroTime;

inline constexpr int FOG_PARAMETER_COUNT = 12;

// Module-wide values recorded once by textureModule_setUp; 0 and null until
// then. (The active block is the separate pointer activeFogParams.)
struct TextureModuleDescription {
  uint32_t paramBlockSize;               // bytes copied between parameter blocks
  const FogTextureParams *defaultParams; // start of every parse and default-list build
  const double *scaleZParam;             // patternScaleZ of currentFogParams
  const double *offsetZParam;            // patternOffsetZ of currentFogParams
  const int32_t *relativeCoordsParam;    // relativeCoords of currentFogParams
  int32_t defaultImageWidth;             // preview width; screen width when the host gives none
  int32_t defaultImageHeight;            // the same for the height
  float previewExtentU;                  // range of u the preview covers
  float previewExtentV;                  // range of v the preview covers
  int32_t dialogMode;                    // argument of the first dlmTextureCleanup
  const char *textureName;               // "fog"
};

// ---- Module-wide state. fog_params.cpp owns it and is its only writer;
// the rest of the module reads it through these constant views and changes
// it through the operations below.

// The built-in defaults; never written.
extern const FogTextureParams fogParamDefaults;

// The working block: every parse writes into it (through the parameter
// table, which this unit keeps to itself).
// All zero until the first parse or default-list build.
extern const FogTextureParams &currentFogParams;

// The block that a parse or default-list build resets to the defaults and
// that a new instance copies: currentFogParams from the set-up on, and
// fogParamDefaults while a preview is drawn. Null before the set-up.
extern const FogTextureParams *const &activeFogParams;

extern const TextureModuleDescription &textureModuleDescription;

// The host's handle for this module, recorded by initialize; passed back
// with every notice registration.
extern const int32_t &hostHandle;

// Records a whole description and active block as they stand, building
// nothing: the recording half of the set-up (textureModule_setUp,
// parameter_text.h), also used to put back a state saved earlier.
void textureModule_describe(const TextureModuleDescription &description,
                            const FogTextureParams *active) noexcept;

void textureModule_recordHostHandle(int32_t handle) noexcept;

// Points the active block at `block` (currentFogParams or fogParamDefaults)
// and returns the block it designated before.
const FogTextureParams *fogParams_pointActiveAt(const FogTextureParams *block) noexcept;

// Whether the active block may be written: it is currentFogParams, not the
// defaults (while a preview draws) and not unset.
bool fogParams_activeIsWorking() noexcept;

// Every parse and default-list build starts the active block from the
// defaults; does nothing while the active block may not be written.
void fogParams_resetActive() noexcept;

// Reads every member of `list` that names a fog parameter into the working
// block, the member nearest the front winning (parameter_list.h).
void fogParams_parseIntoWorking(XelStringList list) noexcept;

// Appends the working block's twelve parameter lines, in table order, to
// `list`; false when a line could not be allocated.
bool fogParams_appendWorkingLines(XelStringList list) noexcept;

// The working fields that tie a block to the animation clock and to the
// sample's addressing (animation_clock.h decides them).
struct FogClockBinding {
  int32_t animated;         // drift or swirl is non-zero
  const double *timeSource; // the host's clock, or staticZeroTime; never null
  int32_t useUV;            // shade at (u, v)
};

// Sets the binding's fields in the active block; does nothing while the
// active block may not be written.
void fogParams_bindActive(const FogClockBinding &binding) noexcept;

// Copies the whole active block (the defaults while none is set) into
// `into`, a block the caller owns.
void fogParams_copyActiveInto(FogTextureParams &into) noexcept;
