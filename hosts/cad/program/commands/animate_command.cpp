// animate_command.cpp - "fogrender animate": the scene over time. Frame i is
// rendered with the host's animation clock ("animatorSecondsP") at
// start + i x step; the module reads it through the address it bound, so
// the fog drifts and swirls from frame to frame. Worker processes (or this
// one) write each frame as it is made and encode it for the movie; once all
// are in place they are laid side by side as one contact sheet, built from
// the files, and played in turn as one animated WebP at the clock's own
// pace. Once every frame is in place, the run's manifest is written beside
// them (animation_manifest.h). A run given a first frame renders only a
// range of a longer animation, for "assemble" to put together with the
// ranges other runs render into the same folder: its frames are named by
// their number in the whole animation, and it makes no sheet or movie.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animation_manifest.h"
#include "commands.h"
#include "contact_sheet.h"
#include "folder_lock.h"
#include "frame_workers.h"
#include "interrupt.h"
#include "png_write.h"
#include "progress_bar.h"
#include "scene_job.h"
#include "webp_animation.h"

namespace fogrender {
namespace {

constexpr int32_t kSheetGap = 2;

// Digits in the frames' numbers: a range of a longer animation, whose length
// it does not know, names its frames as any range of the longest animation
// would, so that the ranges of one animation all name theirs alike.
int frameDigits(const AnimateOptions &options) {
  return options.firstFrame || options.frames > 100 ? 3 : 2;
}

std::string numbered(const char *pattern, int digits, int32_t first, int32_t last = 0) {
  char name[64];
  std::snprintf(name, sizeof name, pattern, digits, first, digits, last);
  return name;
}

// A material's name as one line of text.
std::string oneLine(std::string name) {
  for (char &c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

// The shortest text that reads back as exactly `value`.
std::string exact(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string exact(const Vec3 &v) {
  return exact(v.x) + "," + exact(v.y) + "," + exact(v.z);
}

// What the run's frames are rendered from, as its manifest records it.
AnimationManifest describeRun(const AnimateOptions &options, const FogMaterial &material) {
  AnimationManifest manifest;
  manifest.materialName = oneLine(material.name);
  auto &settings = manifest.settings;
  settings.emplace_back("program", "fogrender " FOG_VERSION);
  for (const std::string &line : material.parameterLines) settings.emplace_back("parameter", line);
  const SceneOptions &scene = options.scene;
  settings.emplace_back("size", std::to_string(scene.width) + "x" + std::to_string(scene.height));
  settings.emplace_back("pattern-scale", exact(scene.patternScale));
  settings.emplace_back("points", scene.sampleKind == SampleKind::ViewPoint ? "view" : "screen");
  settings.emplace_back("eye", exact(scene.camera.eye));
  settings.emplace_back("target", exact(scene.camera.target));
  settings.emplace_back("fov", exact(scene.camera.fovYDegrees));
  settings.emplace_back("start", exact(options.start));
  settings.emplace_back("step", exact(options.step));
  manifest.first = options.firstFrame.value_or(0);
  manifest.last = manifest.first + options.frames - 1;
  return manifest;
}

// Writes the manifest of the frames at `paths`, with each file's digest;
// false after saying why.
bool writeManifest(AnimationManifest manifest, const std::vector<std::string> &paths,
                   const std::string &path) {
  for (size_t i = 0; i < paths.size(); ++i) {
    ManifestFrame frame{manifest.first + int32_t(i),
                        std::filesystem::path(paths[i]).filename().string(), 0};
    std::string error;
    if (!fileDigest(paths[i], frame.digest, error)) {
      std::fprintf(stderr, "fogrender: cannot read a frame back for %s: %s\n", path.c_str(),
                   error.c_str());
      return false;
    }
    manifest.frames.push_back(frame);
  }
  return writeTextFile(path, manifestText(manifest));
}

// Frames of the standard name in `folder` that this run does not write: left
// from an earlier, longer run.
std::vector<std::string> staleFrames(const std::string &folder,
                                     const std::vector<std::string> &written) {
  std::vector<std::string> stale;
  std::error_code failed;
  for (const auto &entry : std::filesystem::directory_iterator(folder, failed)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 11 || name.compare(0, 6, "frame_") != 0 ||
        name.compare(name.size() - 4, 4, ".png") != 0 ||
        name.find_first_not_of("0123456789", 6) != name.size() - 4)
      continue;
    if (std::find(written.begin(), written.end(), entry.path().string()) == written.end())
      stale.push_back(name);
  }
  std::sort(stale.begin(), stale.end());
  return stale;
}

// The frames written, by name, neighbours run together as "first to last".
std::string namesOf(const std::vector<std::string> &paths, const std::vector<bool> &written) {
  const auto name = [&](size_t i) { return std::filesystem::path(paths[i]).filename().string(); };
  std::string names;
  for (size_t first = 0; first < paths.size(); ++first) {
    if (!written[first]) continue;
    size_t last = first;
    while (last + 1 < paths.size() && written[last + 1]) ++last;
    names += (names.empty() ? "" : ", ") + name(first);
    if (last > first) names += " to " + name(last);
    first = last;
  }
  return names.empty() ? "none" : names;
}

// Finishes the movie and writes it to `path`; false, with `error`, when it
// cannot be made or written, or Ctrl-C stopped it.
bool writeMovie(fogio::WebpAnimation &movie, const std::string &path, std::string &error) {
  std::vector<uint8_t> file;
  if (!movie.finish(file, error)) {
    error = path + ": " + error;
    return false;
  }
  if (interrupted()) {
    error = "cannot write " + path + ": stopped by Ctrl-C";
    return false;
  }
  return fogio::writeWebpFile(path, file, error);
}

} // namespace

int runAnimate(const TextureModule &module, const GlobalOptions &global,
               const AnimateOptions &options) {
  const bool range = options.firstFrame.has_value();
  const int32_t firstFrame = options.firstFrame.value_or(0);
  // A sheet PNG cannot hold is refused before any frame is made.
  const SheetLayout layout = sheetLayout(options.scene.width, options.scene.height, options.frames,
                                         options.columns, kSheetGap);
  if (!range && (layout.width > kPngMaxSide || layout.height > kPngMaxSide)) {
    std::fprintf(stderr,
                 "fogrender: the contact sheet would be %lldx%lld pixels; a PNG file holds at "
                 "most %d on a side (fewer --columns, fewer --frames or a smaller --size)\n",
                 static_cast<long long>(layout.width), static_cast<long long>(layout.height),
                 kPngMaxSide);
    return kExitUsage;
  }
  FogMaterial material;
  if (!loadFogMaterial(module, options.scene, material)) return kExitFailed;
  const std::string folder = outputPath(global, options.framesDir, "animation");
  const std::string sheetPath = outputPath(global, options.sheet, "animation_sheet.png");
  const std::string moviePath = outputPath(global, options.movie, "animation.webp");
  if (folder.empty() || sheetPath.empty() || moviePath.empty()) return kExitFailed;
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    std::fprintf(stderr, "fogrender: cannot make the frame folder %s: %s\n", folder.c_str(),
                 failed.message().c_str());
    return kExitFailed;
  }
  FolderLock lock;
  std::string lockError;
  if (!lock.take(folder, range ? FolderUse::Range : FolderUse::Animation, lockError)) {
    std::fprintf(stderr, "fogrender: %s\n", lockError.c_str());
    return kExitFailed;
  }

  const int digits = frameDigits(options);
  const std::string manifestPath =
      (std::filesystem::path(folder) /
       numbered("frames_%0*d-%0*d.manifest", digits, firstFrame, firstFrame + options.frames - 1))
          .string();

  const PixelCamera camera(options.scene.camera, options.scene.width, options.scene.height);
  prepareFogRender(module, material, camera, options.start, options.scene.sampleKind);
  if (range) {
    std::printf("rendering frames %d to %d of %s, %dx%d pixels, at %g s plus %g s a frame\n",
                firstFrame, firstFrame + options.frames - 1, material.name.c_str(), camera.width(),
                camera.height(), options.start, options.step);
  } else {
    std::printf("rendering %d frames of %s, %dx%d pixels, from %g s in steps of %g s\n",
                options.frames, material.name.c_str(), camera.width(), camera.height(),
                options.start, options.step);
  }
  std::fflush(stdout);

  const Scene scene = Scene::standard();
  FrameJob job{module,        scene,        camera, options.scene.sampleKind,
               options.start, options.step, {},     moviePath,
               firstFrame,    !range};
  for (int32_t i = 0; i < options.frames; ++i) {
    job.paths.push_back(
        (std::filesystem::path(folder) / numbered("frame_%0*d.png", digits, firstFrame + i))
            .string());
  }
  // The frames come encoded; the movie only puts them in order.
  fogio::WebpAnimation movie(camera.width(), camera.height(),
                             fogio::webpFrameMilliseconds(options.step));
  std::string movieError;
  const auto addToMovie = [&](int32_t, MovieFrame &frame) {
    if (!movieError.empty()) return;
    if (frame.encoded.empty()) {
      movieError = moviePath + ": " + frame.error;
      return;
    }
    movie.addEncodedFrame(std::move(frame.encoded));
  };
  std::vector<bool> written;
  int status = kExitOk;
  {
    const int64_t framePixels = int64_t(camera.width()) * camera.height();
    fogio::ProgressBar bar("animate", framePixels * options.frames, "frames", framePixels);
    status = renderFrames(job, options.scene.jobs, bar, written, addToMovie);
  }
  if (status != kExitOk) {
    // Say exactly which files of the folder are this run's.
    const std::string notWritten =
        range ? manifestPath + " was"
              : manifestPath + ", " + sheetPath + " and " + moviePath + " were";
    std::fprintf(stderr,
                 "fogrender: animation %s after %d of %d frames; new in %s: %s; %s not "
                 "written\n",
                 status == kExitInterrupted ? "stopped by Ctrl-C" : "failed",
                 int(std::count(written.begin(), written.end(), true)), options.frames,
                 folder.c_str(), namesOf(job.paths, written).c_str(), notWritten.c_str());
    return status;
  }
  if (!writeManifest(describeRun(options, material), job.paths, manifestPath)) {
    std::fprintf(stderr, "fogrender: the %d frames in %s are new; %s not written\n", options.frames,
                 folder.c_str(),
                 range ? "nothing else was" : (sheetPath + " and " + moviePath + " were").c_str());
    return interrupted() ? kExitInterrupted : kExitFailed;
  }
  if (range) return kExitOk;
  std::string error;
  const auto unfinished = [&](const std::string &alsoNew, const std::string &notWritten) {
    const bool stopped = interrupted();
    std::fprintf(stderr,
                 "fogrender: %s; the %d frames and their manifest in %s%s are new; %s not "
                 "written\n",
                 stopped ? "stopped by Ctrl-C" : error.c_str(), options.frames, folder.c_str(),
                 alsoNew.c_str(), notWritten.c_str());
    return stopped ? kExitInterrupted : kExitFailed;
  };
  if (!writeContactSheet(job.paths, layout, sheetPath, error))
    return unfinished("", sheetPath + " and " + moviePath + " were");
  std::printf("wrote %s\n", sheetPath.c_str());
  std::fflush(stdout);
  if (!movieError.empty() || !writeMovie(movie, moviePath, error)) {
    if (!movieError.empty()) error = movieError;
    return unfinished(" and " + sheetPath, moviePath + " was");
  }
  std::printf("wrote %s\n", moviePath.c_str());
  std::fflush(stdout);
  const std::vector<std::string> stale = staleFrames(folder, job.paths);
  if (!stale.empty()) {
    std::fprintf(stderr,
                 "fogrender: note: %s also holds %zu frame%s not of this animation (%s%s), left "
                 "from an earlier run\n",
                 folder.c_str(), stale.size(), stale.size() == 1 ? "" : "s", stale.front().c_str(),
                 stale.size() == 1 ? "" : (" to " + stale.back()).c_str());
  }
  return kExitOk;
}

} // namespace fogrender
