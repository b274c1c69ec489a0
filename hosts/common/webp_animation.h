// webp_animation.h - animated pictures for the stand-in hosts' programs: 8-bit
// RGB frames of one size encoded losslessly, one after another, into an
// animated WebP that loops for ever, so that a browser shows the motion.
//
// Each frame is a whole lossless picture of its own, so frames can be
// encoded anywhere (in worker processes, in any order) and put together
// afterwards: the file is the same bytes whoever encoded them. Equal frames
// in a row are stored as one frame shown for their time together; a single
// frame, or frames all equal, make a still picture. Only the compressed
// frames are kept, so a long animation needs little memory. The finished
// file is written through the programs' one safe way of replacing a user's
// file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fogio {

// Every frame is shown for the same time; times outside these bounds are
// brought to them (browsers slow down shorter frames, and the format holds
// at most 24 bits of milliseconds).
constexpr int kWebpShortestFrameMs = 20;
constexpr int kWebpLongestFrameMs = 0xFFFFFF;

// The largest file the format holds: its RIFF header counts the bytes after
// it in 32 bits, and libwebp keeps a chunk's payload below 2^32 - 9.
constexpr uint64_t kWebpLargestFileBytes = (uint64_t(1) << 32) - 2;

// The time a frame is shown for `seconds` of animation clock between frames:
// the same time, so the motion plays at its own speed.
int webpFrameMilliseconds(double seconds);

// One frame (width x height x 3 bytes, rows from the top) as a lossless
// still WebP, as WebpAnimation::addFrame encodes it. False, with the reason
// in `error`, when it cannot be encoded (a side beyond 16383, no memory).
bool encodeWebpFrame(const uint8_t *rgb, int32_t width, int32_t height, std::vector<uint8_t> &still,
                     std::string &error);

class WebpAnimation {
 public:
  // An animation of width x height frames (1 to 16383 each), every frame
  // shown for `frameMs` milliseconds.
  WebpAnimation(int32_t width, int32_t height, int frameMs);
  ~WebpAnimation();
  WebpAnimation(const WebpAnimation &) = delete;
  WebpAnimation &operator=(const WebpAnimation &) = delete;

  // Adds the next frame: width x height x 3 bytes, rows from the top. False,
  // with the reason in `error`, when it cannot be encoded.
  bool addFrame(const uint8_t *rgb, std::string &error);

  // Adds the next frame as encodeWebpFrame encoded it for this size.
  void addEncodedFrame(std::vector<uint8_t> still);

  // Frames added so far.
  int32_t frameCount() const { return frames_; }

  // The size of the file finish would make of the frames so far; finish
  // refuses one larger than kWebpLargestFileBytes.
  uint64_t fileBytes() const;

  // The whole file, once every frame is added (at least one). False, with
  // the reason in `error`, when it cannot be made (too large a file
  // included).
  bool finish(std::vector<uint8_t> &file, std::string &error);

 private:
  // A frame as stored: its picture and how many frames in a row show it.
  struct Stored {
    std::vector<uint8_t> still;
    int32_t repeats = 1;
  };
  std::vector<Stored> stored_;
  int32_t width_;
  int32_t height_;
  int frameMs_;
  int32_t frames_ = 0;
  uint64_t storedBytes_ = 0; // the stored pictures' bytes
};

// Writes the finished file to `path` as every user file is written (see
// replace_file.h): under a unique temporary name beside it, renamed into
// place only when complete, so a stopped or failed write leaves no partial
// file and an older file of that name whole. False, with
// "cannot write <path>: <reason>" in `error`.
bool writeWebpFile(const std::string &path, const std::vector<uint8_t> &file, std::string &error);

} // namespace fogio
