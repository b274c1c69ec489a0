// animation_movie.h - the animation's movie built from the frame files
// already written, one frame read back at a time, so that the frames can be
// made in any order (by worker processes) and the movie still plays them in
// theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fogrender {

// Writes the animated WebP of the frames in `framePaths` (PNG files of
// width x height, as savePicture writes them), in that order, each shown for
// `frameMs` milliseconds, to `path` (see webp_animation.h). False, with
// `error`, when a frame cannot be read back, the movie cannot be encoded or
// written, or Ctrl-C stopped it.
bool writeAnimationMovie(const std::vector<std::string> &framePaths, int32_t width, int32_t height,
                         int frameMs, const std::string &path, std::string &error);

} // namespace fogrender
