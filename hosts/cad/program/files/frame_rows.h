// frame_rows.h - an animation frame read back from its PNG file a row at a
// time, so that what is built from the frames afterwards (the contact sheet,
// the movie) never needs more than one frame's rows in memory.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fogrender {

class FrameRows {
 public:
  FrameRows() = default;
  ~FrameRows();
  FrameRows(const FrameRows &) = delete;
  FrameRows &operator=(const FrameRows &) = delete;

  // Opens the frame at `path`, which must be an 8-bit RGB picture of
  // width x height without interlacing, as the animation writes them. False,
  // with the reason in `error`, otherwise.
  bool open(const std::string &path, int32_t width, int32_t height, std::string &error);

  // Reads the next row (width x 3 bytes) into `row`; false when it cannot.
  bool next(uint8_t *row);

 private:
  std::FILE *file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

} // namespace fogrender
