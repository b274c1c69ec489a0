// frame_workers.h - the animation's frames rendered by worker processes
// (worker_processes.h): each worker renders whole frames, writes each one
// itself, through the one safe way of writing a picture, and encodes it for
// the movie (webp_animation.h), which is the slow part and so is done in
// the workers too. The frames and the movie are byte for byte what a
// single process makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fog_render.h"

namespace fogrender {

struct FrameJob {
  const TextureModule &module;
  const Scene &scene;
  const PixelCamera &camera;
  SampleKind kind;
  double start;                   // the clock at frame 0, seconds
  double step;                    // the clock's advance per frame, seconds
  std::vector<std::string> paths; // frame i is written to paths[i]
  std::string moviePath;          // named when a frame cannot be encoded for it
  // paths[i] is frame firstFrame + i of the animation, at the clock it has
  // there.
  int32_t firstFrame = 0;
  bool forMovie = true; // false: frames are not encoded (a range of a longer animation)
};

// A frame encoded for the movie (fogio::encodeWebpFrame); `encoded` is empty
// when it could not be had, and `error` says why.
struct MovieFrame {
  std::vector<uint8_t> encoded;
  std::string error;
};

// Called in this process for each frame in turn, once it and every frame
// before it are in place.
using FrameInPlace = std::function<void(int32_t frame, MovieFrame &movieFrame)>;

// Renders frame i of `job` with the host's animation clock at
// start + (firstFrame + i) x step, writes it to paths[i] and, for the movie,
// encodes it, for every frame, over `jobs` worker processes (1: in this
// process). Frames are announced as
// "wrote <path>" and handed to `inPlace` (when given) in their order while
// the work goes on; `bar` is moved on by the pixels of every worker, and
// only this process draws it. `written[i]` tells afterwards whether frame i
// was written, whatever the outcome. Returns kExitOk, kExitInterrupted when
// Ctrl-C stopped it, or kExitFailed after saying why (a failing frame's own
// message; the other workers are stopped).
int renderFrames(const FrameJob &job, int32_t jobs, fogio::ProgressBar &bar,
                 std::vector<bool> &written, const FrameInPlace &inPlace = {});

} // namespace fogrender
