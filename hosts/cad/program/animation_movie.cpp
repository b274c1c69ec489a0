// animation_movie.cpp - each frame file read back whole and handed to the
// WebP encoder, which keeps only what it has compressed.
#include "animation_movie.h"

#include "frame_rows.h"
#include "interrupt.h"
#include "webp_animation.h"

namespace fogrender {

bool writeAnimationMovie(const std::vector<std::string> &framePaths, int32_t width, int32_t height,
                         int frameMs, const std::string &path, std::string &error) {
  fogio::WebpAnimation movie(width, height, frameMs);
  const size_t rowBytes = size_t(width) * 3;
  std::vector<uint8_t> frame(rowBytes * size_t(height));
  for (const std::string &framePath : framePaths) {
    if (interrupted()) {
      error = "cannot write " + path + ": stopped by Ctrl-C";
      return false;
    }
    FrameRows rows;
    if (!rows.open(framePath, width, height, error)) return false;
    for (int32_t y = 0; y < height; ++y) {
      if (!rows.next(frame.data() + rowBytes * size_t(y))) {
        error = "cannot read the frame " + framePath + " back";
        return false;
      }
    }
    if (!movie.addFrame(frame.data(), error)) {
      error = path + ": " + error;
      return false;
    }
  }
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

} // namespace fogrender
