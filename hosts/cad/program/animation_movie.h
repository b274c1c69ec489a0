// animation_movie.h - the animation's movie built from the frame files, each
// read back once it is in place, so that the frames can be made in any
// order (by worker processes) and the movie still plays them in theirs,
// while only the compressed movie and one frame are held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "webp_animation.h"

namespace fogrender {

class AnimationMovie {
 public:
  // Frames of width x height, each shown for `frameMs` milliseconds.
  AnimationMovie(int32_t width, int32_t height, int frameMs);

  // Reads the frame file at `framePath` (a PNG of the movie's size, as
  // savePicture writes them) and adds it as the next frame. False, with
  // `error`, when it cannot be read back or encoded.
  bool addFrameFile(const std::string &framePath, std::string &error);

  // Finishes the movie and writes it to `path` (see webp_animation.h).
  // False, with `error`, when it cannot be made or written, or Ctrl-C
  // stopped it.
  bool write(const std::string &path, std::string &error);

 private:
  fogio::WebpAnimation movie_;
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> frame_;
};

} // namespace fogrender
