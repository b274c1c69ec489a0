// animation_movie.cpp - each frame file read back whole and handed to the
// WebP encoder, which keeps only what it has compressed.
#include "animation_movie.h"

#include "frame_rows.h"
#include "interrupt.h"

namespace fogrender {

// Sizes frame_ once for one whole RGB frame, 3 bytes a pixel, reused by every addFrameFile call;
// 160x120 gives 160 x 3 x 120 = 57600 bytes.
AnimationMovie::AnimationMovie(int32_t width, int32_t height, int frameMs)
    : movie_(width, height, frameMs),
      width_(width),
      height_(height),
      frame_(size_t(width) * 3 * size_t(height)) {}

bool AnimationMovie::addFrameFile(const std::string &framePath, std::string &error) {
  FrameRows rows;
  if (!rows.open(framePath, width_, height_, error)) return false;
  const size_t rowBytes = size_t(width_) * 3;
  for (int32_t y = 0; y < height_; ++y) {
    // Row y lands at byte rowBytes x y of frame_; a file that ends early fails the call before the
    // movie sees the frame.
    if (!rows.next(frame_.data() + rowBytes * size_t(y))) {
      error = "cannot read the frame " + framePath + " back";
      return false;
    }
  }
  return movie_.addFrame(frame_.data(), error);
}

bool AnimationMovie::write(const std::string &path, std::string &error) {
  std::vector<uint8_t> file;
  if (!movie_.finish(file, error)) {
    error = path + ": " + error;
    return false;
  }
  // Checked after finish, so a Ctrl-C during encoding writes no file.
  if (interrupted()) {
    error = "cannot write " + path + ": stopped by Ctrl-C";
    return false;
  }
  return fogio::writeWebpFile(path, file, error);
}

} // namespace fogrender
