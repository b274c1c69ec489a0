// movie_frames.h - the movie's frames, encoded by whichever process rendered
// them, handed to the one that puts the movie together. They go through a
// file in memory that the workers inherit: each frame is appended at a place
// reserved in shared memory, and read back (and its memory given back) once
// its turn comes. Nothing of it is ever on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "worker_processes.h"

namespace fogrender {

class MovieFrames {
 public:
  explicit MovieFrames(int32_t frames);
  ~MovieFrames();
  MovieFrames(const MovieFrames &) = delete;
  MovieFrames &operator=(const MovieFrames &) = delete;

  // False when the file or the shared memory could not be made.
  bool ok() const { return fd_ >= 0 && places_ != nullptr; }

  // Keeps frame `frame`'s encoding; any process may call it, once a frame,
  // before the frame is announced as written. False, with the reason in
  // `error`, when it cannot be kept.
  bool keep(int32_t frame, const std::vector<uint8_t> &encoded, std::string &error);

  // Reads back frame `frame`'s encoding, in the process that made this, once
  // the frame is announced; its memory is given back. False, with the reason
  // in `error`, when it cannot be read.
  bool take(int32_t frame, std::vector<uint8_t> &encoded, std::string &error);

 private:
  struct Place;
  int fd_ = -1;
  SharedBytes placeBytes_;
  Place *places_ = nullptr;
};

} // namespace fogrender
