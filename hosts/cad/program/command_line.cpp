// command_line.cpp - fogrender's subcommands and options, their checks, and
// the options each command runs with.
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "program_folder.h"
#include "worker_processes.h"

namespace fogrender {
namespace {

// The largest side --size accepts, applied by parseSize to both width and height.
constexpr int32_t kMaxPictureSide = 8192;

// "WxH" with both sides from 1 to kMaxPictureSide. Read with from_chars,
// which reports a number out of range instead of leaving it undefined.
bool parseSize(const std::string &text, int32_t &width, int32_t &height) {
  const char *const end = text.data() + text.size();
  int32_t w = 0;
  int32_t h = 0;
  // from_chars takes no sign or leading space, so "+320x240" and " 320x240" fail here, and
  // "99999999999x1" fails with result_out_of_range instead of wrapping.
  const auto first = std::from_chars(text.data(), end, w);
  // The separator must come right after the first number and may be either case, so "320X240" is
  // read like "320x240" and a bare "320" is refused.
  if (first.ec != std::errc() || first.ptr == end || (*first.ptr != 'x' && *first.ptr != 'X'))
    return false;
  const auto second = std::from_chars(first.ptr + 1, end, h);
  // The second number must run to the end of the text, so "320x240x2" and "320x" are both refused.
  if (second.ec != std::errc() || second.ptr != end) return false;
  // Checked only after both numbers are read: "-5x10" reads -5 and is refused here, as is "0x240".
  if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return false;
  width = w;
  height = h;
  return true;
}

// Runs while parsing; an empty string accepts the text, any other is the error reported. The sides
// parsed here are thrown away, and finish() parses the accepted text again.
const CLI::Validator kSize(
    [](std::string &text) {
      int32_t w = 0;
      int32_t h = 0;
      return parseSize(text, w, h)
                 ? std::string()
                 : "expected WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxPictureSide);
    },
    "WxH");

const CLI::Validator kFinite(
    [](std::string &text) {
      char *end = nullptr;
      // strtod must take at least one character and stop at the end, so "", "1.5s" and "1,5" are
      // refused; "nan", "inf" and "1e999", which strtod turns into infinity, fail isfinite.
      const double value = std::strtod(text.c_str(), &end);
      return end != text.c_str() && *end == '\0' && std::isfinite(value)
                 ? std::string()
                 : "expected a finite number";
    },
    "NUMBER");

// Master units per pattern unit: far enough from 0 and infinity that the
// points divided by it stay finite.
constexpr double kSmallestPatternScale = 1e-9;
constexpr double kLargestPatternScale = 1e9;

const CLI::Validator kPatternScale(
    [](std::string &text) {
      char *end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      // A NaN compares false with both bounds and is refused; 0 and every negative scale fail the
      // lower bound.
      return end != text.c_str() && *end == '\0' && value >= kSmallestPatternScale &&
                     value <= kLargestPatternScale
                 ? std::string()
                 : "expected a number from 1e-9 to 1e9";
    },
    "NUMBER");

// Eye and target closer than this give the camera no direction to look in;
// farther apart, the length of the way between them overflows.
constexpr double kShortestAim = 1e-9;
constexpr double kLongestAim = 1e150;

// -m, --material of the commands that shade one material.
CLI::Option *addMaterialOption(CLI::App &command, std::string &materialFile) {
  // ExistingFile makes the parser refuse a path that does not name an existing file.
  return command
      .add_option("-m,--material", materialFile,
                  "Parameter-text file of the fog material (default: the module's defaults)")
      ->check(CLI::ExistingFile);
}

} // namespace

void addProgramOptions(CLI::App &app, GlobalOptions &global) {
  // Options the subcommand does not know are passed back to this app, so --out and --textures-dir
  // may also follow the subcommand's name.
  app.fallthrough();
  app.footer(
      "Materials (-m) are parameter-text files in the form \"fogrender params\" prints: one\n"
      "parameter a line, its name, one space and its value; lines starting with '#' and\n"
      "empty lines are comments, parameters not named keep the module's defaults. A bad\n"
      "line is reported as FILE:LINE and nothing is rendered.\n"
      "Pictures appear under their final name only once complete.\n"
      "Exit status: 0 done, 1 a file or the module failed, 2 a wrong command line,\n"
      "130 stopped by Ctrl-C.");
  // FOG_VERSION is joined to the literal at compile time, so it has to be a string literal.
  app.set_version_flag("--version", "fogrender " FOG_VERSION);
  // Relative to the program's own folder, wherever it was installed.
  global.texturesDir = besideProgram(FOG_DEFAULT_TEXTURES_DIR).string();
  // capture_default_str shows the value already in the field, which is why texturesDir is set
  // before the option is added.
  app.add_option("--textures-dir", global.texturesDir, "Folder that holds fog.so")
      ->capture_default_str();
  app.add_option("--out", global.outDir, "Folder for the files written (created when missing)")
      ->capture_default_str();
}

void SceneCli::add(CLI::App &command) {
  addMaterialOption(command, options.materialFile);
  // The size text typed, or the default the caller put into size before add, is checked by kSize
  // and turned into pixels only in finish().
  command.add_option("--size", size, "Picture size in pixels")->check(kSize)->capture_default_str();
  command
      .add_option("--pattern-scale", options.patternScale,
                  "Master units per pattern unit along x and y")
      ->check(kPatternScale)
      ->capture_default_str();
  command.add_flag(
      "--screen-points", screenPoints,
      "Give the texture screen points with the perspective matrix instead of view points");
  // "--eye 1,2,3" is split at the commas into three doubles; nothing checks them for finiteness
  // here, so finish() does.
  command.add_option("--eye", eye, "Camera position X,Y,Z in master units, z up (default 0,-24,7)")
      ->expected(3)
      ->delimiter(',');
  command.add_option("--target", target, "Point the camera looks at, X,Y,Z (default 0,8,2)")
      ->expected(3)
      ->delimiter(',');
  command.add_option("--fov", options.camera.fovYDegrees, "Vertical field of view in degrees")
      ->check(CLI::Range(1.0, 170.0))
      ->capture_default_str();
}

void SceneCli::addJobs(CLI::App &command, const std::string &parts) {
  // Set before the option is added, so the help shows this machine's core count as the default.
  options.jobs = availableCores();
  command
      .add_option("--jobs", options.jobs,
                  "Worker processes rendering " + parts + " (default: the number of cores)")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
}

// False, with a message, when the typed values do not make a camera.
bool SceneCli::finish() {
  // The result is not needed: kSize has already accepted the text. An empty size leaves
  // options.width and options.height as they were.
  if (!size.empty()) parseSize(size, options.width, options.height);
  // Replaced only when three values came; otherwise the camera's own eye and target stay.
  if (eye.size() == 3) options.camera.eye = {eye[0], eye[1], eye[2]};
  if (target.size() == 3) options.camera.target = {target[0], target[1], target[2]};
  // The values not typed are checked too, so a non-finite default would be refused here as well.
  for (double v : {options.camera.eye.x, options.camera.eye.y, options.camera.eye.z,
                   options.camera.target.x, options.camera.target.y, options.camera.target.z}) {
    if (!std::isfinite(v)) {
      std::fprintf(stderr, "fogrender: --eye and --target need finite numbers\n");
      return false;
    }
  }
  // The range check lets a NaN through: it compares false with both ends.
  if (!(options.camera.fovYDegrees >= 1.0 && options.camera.fovYDegrees <= 170.0)) {
    std::fprintf(stderr, "fogrender: --fov needs a number from 1 to 170\n");
    return false;
  }
  // Equal points give the camera nothing to look along, so an all-zero difference is refused.
  const Vec3 eyeToTarget = options.camera.target - options.camera.eye;
  if (eyeToTarget.x == 0.0 && eyeToTarget.y == 0.0 && eyeToTarget.z == 0.0) {
    std::fprintf(stderr, "fogrender: --eye and --target must differ\n");
    return false;
  }
  // Scaled first, so that the length neither underflows nor overflows.
  const double scale =
      std::max({std::fabs(eyeToTarget.x), std::fabs(eyeToTarget.y), std::fabs(eyeToTarget.z)});
  // Written as !(scale <= kLongestAim) so that an infinite scale is also refused; a difference of
  // 1e-10 on every axis fails kShortestAim.
  if (!(scale <= kLongestAim) || scale < kShortestAim) {
    std::fprintf(stderr,
                 "fogrender: --eye and --target are too %s to aim the camera (from 1e-9 to "
                 "1e150 apart along some axis)\n",
                 scale < kShortestAim ? "close together" : "far apart");
    return false;
  }
  options.sampleKind = screenPoints ? SampleKind::ScreenPoint : SampleKind::ViewPoint;
  return true;
}

void ParamsCli::add(CLI::App &app) {
  command = app.add_subcommand("params",
                               "Print the module's default parameter list (a valid material file)");
  command->add_option("-o,--output", options.output, "Write the list to this file instead");
}

void PreviewCli::add(CLI::App &app) {
  command = app.add_subcommand(
      "preview", "Draw the material editor's preview of the texture to PNG (Ctrl-C stops it)");
  command->add_option("-o,--output", options.output,
                      "PNG file (default: texture_preview.png in --out)");
  command->add_option("--size", size, "Picture size (default: what the module prefers)")
      ->check(kSize);
  command
      ->add_option("--abort-after", options.abortAfter,
                   "Stop before this pixel, as Ctrl-C would (for checking the stop path)")
      ->check(CLI::NonNegativeNumber);
}

void PreviewCli::finish() {
  if (!size.empty()) parseSize(size, options.width, options.height);
}

void SceneCommandCli::add(CLI::App &app) {
  command =
      app.add_subcommand("scene", "Ray cast the scene with a fog material on every surface to PNG");
  // Set before scene.add, so the help shows 320x240 and finish() parses it when --size is not
  // typed.
  scene.size = "320x240";
  scene.add(*command);
  command->add_option("-o,--output", scene.options.output,
                      "PNG file (default: scene_fog.png in --out)");
  scene.addJobs(*command, "bands of rows");
  command->add_option("--time", scene.options.time, "Animation clock in seconds")
      ->check(kFinite)
      ->capture_default_str();
}

bool SceneCommandCli::finish() {
  return scene.finish();
}

void AnimateCli::add(CLI::App &app) {
  command = app.add_subcommand(
      "animate",
      "Render the scene over time as frames, one contact-sheet PNG and one animated WebP");
  // The animation's default is smaller than the scene's, since each frame is one cell of the
  // contact sheet.
  scene.size = "160x120";
  scene.add(*command);
  scene.addJobs(*command, "frames");
  command->add_option("--frames", options.frames, "Number of frames")
      ->check(CLI::Range(1, kMaxAnimationFrames))
      ->capture_default_str();
  // Kept so that finish() can tell whether --first-frame was typed, and so that --columns, --sheet
  // and --movie can be declared as excluding it.
  firstFrameOption =
      command
          ->add_option("--first-frame", firstFrame,
                       "Render only frames K to K+N-1 (N: --frames) of a longer animation, named "
                       "by their number in it, with a manifest beside them and no sheet or movie; "
                       "\"assemble\" puts the ranges of many runs together")
          ->check(CLI::Range(0, kMaxAnimationFrames - 1));
  command->add_option("--start", options.start, "Clock at the first frame, seconds")
      ->check(kFinite)
      ->capture_default_str();
  command->add_option("--step", options.step, "Clock advance per frame, seconds")
      ->check(kFinite)
      ->capture_default_str();
  command->add_option("--columns", options.columns, "Frames per row of the contact sheet")
      ->check(CLI::Range(1, kMaxAnimationFrames))
      ->capture_default_str()
      ->excludes(firstFrameOption);
  command->add_option("--frames-dir", options.framesDir,
                      "Folder for the frames and their manifest (default: animation in "
                      "--out)");
  command
      ->add_option("--sheet", options.sheet,
                   "Contact sheet PNG (default: animation_sheet.png in --out)")
      ->excludes(firstFrameOption);
  command
      ->add_option("--movie", options.movie,
                   "Animated WebP of all frames, each shown for --step seconds, "
                   "looping (default: animation.webp in --out)")
      ->excludes(firstFrameOption);
}

bool AnimateCli::finish() {
  if (!scene.finish()) return false;
  // Copied only after scene.finish() has filled in the camera, the size and the kind of point.
  options.scene = scene.options;
  if (*firstFrameOption) {
    // The range runs from frame K to K + N - 1, which must stay at most kMaxAnimationFrames - 1;
    // so K = kMaxAnimationFrames - 2 with N = 3 is refused.
    if (firstFrame + options.frames > kMaxAnimationFrames) {
      std::fprintf(stderr,
                   "fogrender: --first-frame %d with --frames %d goes past frame %d, the last "
                   "an animation has\n",
                   firstFrame, options.frames, kMaxAnimationFrames - 1);
      return false;
    }
    // Only a typed --first-frame fills options.firstFrame; left empty, the run renders the whole
    // animation.
    options.firstFrame = firstFrame;
  }
  return true;
}

void AssembleCli::add(CLI::App &app) {
  command = app.add_subcommand(
      "assemble",
      "Build the contact sheet and the animated WebP from the frames that animate runs (each "
      "with --first-frame, or whole) wrote into one folder, once their manifests show them "
      "complete and of one animation");
  command
      ->add_option("--frames", options.frames,
                   "Number of frames the animation has (default: up to the last frame any "
                   "run rendered)")
      ->check(CLI::Range(1, kMaxAnimationFrames));
  command->add_option("--columns", options.columns, "Frames per row of the contact sheet")
      ->check(CLI::Range(1, kMaxAnimationFrames))
      ->capture_default_str();
  command->add_option("--frames-dir", options.framesDir,
                      "Folder of the frames and manifests (default: animation in --out)");
  command->add_option("--sheet", options.sheet,
                      "Contact sheet PNG (default: animation_sheet.png in --out)");
  command->add_option("--movie", options.movie, "Animated WebP (default: animation.webp in --out)");
}

void SwatchCli::add(CLI::App &app) {
  command = app.add_subcommand(
      "swatch", "Render the material editor's sample object (a sphere on the ground) to PNG");
  addMaterialOption(*command, options.materialFile);
  command->add_option("-o,--output", options.output, "PNG file (default: swatch.png in --out)");
  command->add_option("--time", options.time, "Animation clock in seconds")
      ->check(kFinite)
      ->capture_default_str();
}

void EditCli::add(CLI::App &app) {
  command = app.add_subcommand(
      "edit", "Open the material editor's window: swatch, preview, parameters, time and scene");
  // Unlike addMaterialOption, no ExistingFile check, so a path that does not exist is accepted.
  command->add_option("-m,--material", options.materialFile,
                      "Material file to edit (one that cannot be read leaves the defaults)");
}

} // namespace fogrender
