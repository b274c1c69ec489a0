// commands.h - what fogrender can be asked to do, one function per
// subcommand, each given its parsed options and returning the program's exit
// status. Files go into the output folder under standard names unless an
// option names the file itself; every file written is announced on standard
// output as "wrote <path>", every failure on standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "camera.h"
#include "exit_status.h"
#include "fog_render.h"
#include "rgb_image.h"
#include "texture_module.h"

namespace fogrender {

struct GlobalOptions {
  std::string texturesDir; // where fog.so is loaded from
  std::string outDir = ".";
};

struct ParamsOptions {
  std::string output; // empty: print to standard output
};

struct PreviewOptions {
  std::string output; // empty: texture_preview.png in the output folder
  int32_t width = 0;  // 0: the size the module prefers
  int32_t height = 0;
  int64_t abortAfter = -1; // stop before this pixel, as Ctrl-C would; -1: never
};

struct SceneOptions {
  std::string materialFile; // empty: the module's default parameters
  std::string output;       // empty: scene_fog.png in the output folder
  int32_t width = 320;
  int32_t height = 240;
  double time = 0.0;          // seconds on the host's animation clock
  double patternScale = 12.0; // master units per pattern unit along x and y
  SampleKind sampleKind = SampleKind::ViewPoint;
  CameraPlacement camera;
  int32_t jobs = 1; // worker processes: bands of rows of a scene, frames of an animation
};

struct AnimateOptions {
  SceneOptions scene; // its output and time are not used
  int32_t frames = 8;
  // Set: the run renders frames firstFrame to firstFrame + frames - 1 of a
  // longer animation, for "assemble" to put together with other runs'.
  std::optional<int32_t> firstFrame;
  double start = 0.0;    // clock at the first frame, seconds
  double step = 0.25;    // clock advance per frame, seconds
  int32_t columns = 4;   // frames per row of the contact sheet
  std::string framesDir; // empty: "animation" in the output folder
  std::string sheet;     // empty: animation_sheet.png in the output folder
  std::string movie;     // empty: animation.webp in the output folder
};

struct AssembleOptions {
  int32_t frames = 0;    // the animation's length; 0: as far as the runs' frames go
  int32_t columns = 4;   // frames per row of the contact sheet
  std::string framesDir; // empty: "animation" in the output folder
  std::string sheet;     // empty: animation_sheet.png in the output folder
  std::string movie;     // empty: animation.webp in the output folder
};

// The most frames an animation has, whether one run renders them or many.
inline constexpr int32_t kMaxAnimationFrames = 1000;

int runParams(const TextureModule &module, const GlobalOptions &global,
              const ParamsOptions &options);
int runPreview(const TextureModule &module, const GlobalOptions &global,
               const PreviewOptions &options);
int runScene(const TextureModule &module, const GlobalOptions &global, const SceneOptions &options);
int runAnimate(const TextureModule &module, const GlobalOptions &global,
               const AnimateOptions &options);
// The sheet and the movie of the frames that animate runs wrote into one
// folder, once their manifests show the frames complete and of one
// animation.
int runAssemble(const GlobalOptions &global, const AssembleOptions &options);
// Everything at once with built-in materials, into the output folder.
int runDemo(const TextureModule &module, const GlobalOptions &global);

// Shared by the commands: `explicitPath` when given, else `name` inside the
// output folder, which is created when missing. Empty, with a message on
// standard error, when the folder cannot be made.
std::string outputPath(const GlobalOptions &global, const std::string &explicitPath,
                       const std::string &name);
// Writes a picture and announces it. kExitOk, or after reporting the
// failure kExitFailed, or kExitInterrupted when Ctrl-C stopped the write.
int savePicture(const std::string &path, const RgbImage &image);
// Writes a text file whole (see replace_file.h) and announces it; false
// after reporting a failure.
bool writeTextFile(const std::string &path, const std::string &text);

} // namespace fogrender
