// animate_command.cpp - "fogrender animate": the scene over time. Before each
// frame the host's animation clock ("animatorSecondsP") is advanced by the
// step; the module reads it through the address it bound, so the fog drifts
// and swirls from frame to frame. Each frame is written, then all of them
// side by side as one contact sheet, and all of them in turn as one animated
// WebP that plays the frames at the clock's own pace.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cad_control.h"
#include "commands.h"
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

} // namespace

int runAnimate(const TextureModule &module, const GlobalOptions &global,
               const AnimateOptions &options) {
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

  const Scene scene = Scene::standard();
  std::vector<RgbImage> frames;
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
      if (!frame) {
        bar.finish();
        std::fprintf(stderr,
                     "fogrender: animation stopped by Ctrl-C after %d of %d frames; "
                     "%s and %s were not written\n",
                     i, options.frames, sheetPath.c_str(), moviePath.c_str());
        return kExitInterrupted;
      }
      const std::string path =
          (std::filesystem::path(folder) / frameName(i, options.frames)).string();
      bar.clear();
      if (!savePicture(path, *frame)) return kExitFailed;
      if (!movie.addFrame(frame->pixels.data(), error)) {
        std::fprintf(stderr, "fogrender: %s: %s\n", moviePath.c_str(), error.c_str());
        return kExitFailed;
      }
      frames.push_back(std::move(*frame));
    }
  }
  if (!savePicture(sheetPath, contactSheet(frames, options.columns, kSheetGap))) return kExitFailed;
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
  return kExitOk;
}

} // namespace fogrender
