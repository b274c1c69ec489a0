// animate_command.cpp - "fogrender animate": the scene over time. Before each
// frame the host's animation clock ("animatorSecondsP") is advanced by the
// step; the module reads it through the address it bound, so the fog drifts
// and swirls from frame to frame. Each frame is written as it is made, then
// all of them side by side as one contact sheet, built from the files, and
// all of them in turn as one animated WebP that plays the frames at the
// clock's own pace.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cad_control.h"
#include "commands.h"
#include "contact_sheet.h"
#include "interrupt.h"
#include "png_write.h"
#include "progress_bar.h"
#include "scene_job.h"
#include "webp_animation.h"

namespace fogrender {
namespace {

constexpr int32_t kSheetGap = 2;

std::string frameName(int32_t index, int32_t count) {
  const int digits = count > 100 ? 3 : 2;
  char name[32];
  std::snprintf(name, sizeof name, "frame_%0*d.png", digits, index);
  return name;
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

std::string namesOf(const std::vector<std::string> &paths) {
  if (paths.empty()) return "none";
  const auto name = [](const std::string &path) {
    return std::filesystem::path(path).filename().string();
  };
  if (paths.size() == 1) return name(paths.front());
  return name(paths.front()) + " to " + name(paths.back());
}

} // namespace

int runAnimate(const TextureModule &module, const GlobalOptions &global,
               const AnimateOptions &options) {
  // A sheet PNG cannot hold is refused before any frame is made.
  const SheetLayout layout = sheetLayout(options.scene.width, options.scene.height, options.frames,
                                         options.columns, kSheetGap);
  if (layout.width > kPngMaxSide || layout.height > kPngMaxSide) {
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

  const PixelCamera camera(options.scene.camera, options.scene.width, options.scene.height);
  prepareFogRender(module, material, camera, options.start, options.scene.sampleKind);
  std::printf("rendering %d frames of %s, %dx%d pixels, from %g s in steps of %g s\n",
              options.frames, material.name.c_str(), camera.width(), camera.height(), options.start,
              options.step);
  std::fflush(stdout);

  // Frames are written as they are made and not kept: the sheet is built
  // from the files afterwards.
  const Scene scene = Scene::standard();
  std::vector<std::string> written;
  fogio::WebpAnimation movie(camera.width(), camera.height(),
                             fogio::webpFrameMilliseconds(options.step));
  std::string error;
  {
    const int64_t framePixels = int64_t(camera.width()) * camera.height();
    fogio::ProgressBar bar("animate", framePixels * options.frames, "frames", framePixels);
    for (int32_t i = 0; i < options.frames; ++i) {
      // Set rather than added up, so that frame i shows exactly start + i x step.
      cadhost::setAnimationSeconds(options.start + i * options.step);
      std::optional<RgbImage> frame =
          renderFogScene(module, scene, camera, options.scene.sampleKind, &bar, i * framePixels);
      const std::string path =
          (std::filesystem::path(folder) / frameName(i, options.frames)).string();
      if (frame) bar.clear();
      const int status = frame ? savePicture(path, *frame) : kExitInterrupted;
      if (status != kExitOk) {
        bar.finish();
        // Say exactly which files of the folder are this run's.
        std::fprintf(stderr,
                     "fogrender: animation %s after %d of %d frames; new in %s: %s; %s and %s "
                     "were not written\n",
                     status == kExitInterrupted ? "stopped by Ctrl-C" : "failed", i, options.frames,
                     folder.c_str(), namesOf(written).c_str(), sheetPath.c_str(),
                     moviePath.c_str());
        return status;
      }
      written.push_back(path);
      if (!movie.addFrame(frame->pixels.data(), error)) {
        std::fprintf(stderr, "fogrender: %s: %s\n", moviePath.c_str(), error.c_str());
        return kExitFailed;
      }
    }
  }
  if (!writeContactSheet(written, layout, sheetPath, error)) {
    const bool stopped = interrupted();
    std::fprintf(
        stderr, "fogrender: %s; the %d frames in %s are new\n",
        stopped ? ("stopped by Ctrl-C; " + sheetPath + " was not written").c_str() : error.c_str(),
        options.frames, folder.c_str());
    return stopped ? kExitInterrupted : kExitFailed;
  }
  std::printf("wrote %s\n", sheetPath.c_str());
  std::vector<uint8_t> movieFile;
  if (!movie.finish(movieFile, error)) {
    std::fprintf(stderr, "fogrender: %s: %s\n", moviePath.c_str(), error.c_str());
    return kExitFailed;
  }
  if (!fogio::writeWebpFile(moviePath, movieFile, error)) {
    std::fprintf(stderr, "fogrender: %s\n", error.c_str());
    return kExitFailed;
  }
  std::printf("wrote %s\n", moviePath.c_str());
  std::fflush(stdout);
  const std::vector<std::string> stale = staleFrames(folder, written);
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
