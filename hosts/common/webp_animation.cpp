// webp_animation.cpp - each frame a lossless still WebP of its own, the
// animation put together from them by libwebp's muxer.
#include "webp_animation.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <utility>

#include "replace_file.h"

namespace fogio {
namespace {

constexpr int32_t kLargestSide = 16383; // the format's limit
// Exact pixels at a thorough effort: the frames are compressed once.
constexpr int kLosslessEffort = 6;
constexpr uint32_t kBackground = 0xFFFFFFFF; // white, where nothing is drawn yet

// The pieces of an animated file around its frames' pictures: the RIFF
// header, the VP8X and ANIM chunks, and per frame an ANMF chunk's header
// and its 16 bytes of placement and time. A still picture brings its own
// RIFF header, which the frame inside an ANMF chunk goes without.
constexpr uint64_t kRiffHeaderBytes = 12;
constexpr uint64_t kAnimationHeadBytes = kRiffHeaderBytes + (8 + 10) + (8 + 6);
constexpr uint64_t kFrameHeadBytes = 8 + 16;

std::string encoderReason(WebPEncodingError code) {
  switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "no memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "a side of more than 16383 pixels";
    default:
      return "libwebp error " + std::to_string(int(code));
  }
}

} // namespace

int webpFrameMilliseconds(double seconds) {
  const double ms = std::fabs(seconds) * 1000.0;
  if (!(ms >= kWebpShortestFrameMs)) return kWebpShortestFrameMs;
  if (ms >= kWebpLongestFrameMs) return kWebpLongestFrameMs;
  return static_cast<int>(std::lround(ms));
}

bool encodeWebpFrame(const uint8_t *rgb, int32_t width, int32_t height, std::vector<uint8_t> &still,
                     std::string &error) {
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
    error = "frames of " + std::to_string(width) + "x" + std::to_string(height) +
            " pixels cannot be stored (1 to 16383 pixels a side)";
    return false;
  }
  WebPConfig config;
  WebPPicture picture;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, kLosslessEffort) ||
      !WebPPictureInit(&picture)) {
    error = "the WebP encoder is of another version";
    return false;
  }
  config.exact = 1;
  picture.use_argb = 1;
  picture.width = width;
  picture.height = height;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  bool ok = WebPPictureImportRGB(&picture, rgb, width * 3) != 0;
  if (!ok) error = "no memory for an animation frame";
  if (ok && !WebPEncode(&config, &picture)) {
    error = "an animation frame could not be encoded: " + encoderReason(picture.error_code);
    ok = false;
  }
  if (ok) still.assign(writer.mem, writer.mem + writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  return ok;
}

WebpAnimation::WebpAnimation(int32_t width, int32_t height, int frameMs)
    : width_(width), height_(height), frameMs_(frameMs) {}

WebpAnimation::~WebpAnimation() = default;

bool WebpAnimation::addFrame(const uint8_t *rgb, std::string &error) {
  std::vector<uint8_t> still;
  if (!encodeWebpFrame(rgb, width_, height_, still, error)) return false;
  addEncodedFrame(std::move(still));
  return true;
}

void WebpAnimation::addEncodedFrame(std::vector<uint8_t> still) {
  ++frames_;
  // The encoding is exact and the same for the same pixels, so equal bytes
  // are an equal frame; a frame's time is held in 24 bits.
  if (!stored_.empty() && stored_.back().still == still &&
      int64_t(stored_.back().repeats + 1) * frameMs_ <= kWebpLongestFrameMs) {
    ++stored_.back().repeats;
    return;
  }
  storedBytes_ += still.size();
  stored_.push_back({std::move(still), 1});
}

uint64_t WebpAnimation::fileBytes() const {
  if (stored_.size() <= 1) return storedBytes_;
  const uint64_t frames = stored_.size();
  return kAnimationHeadBytes + frames * kFrameHeadBytes + storedBytes_ - frames * kRiffHeaderBytes;
}

bool WebpAnimation::finish(std::vector<uint8_t> &file, std::string &error) {
  if (stored_.empty()) {
    error = "an animation needs at least one frame";
    return false;
  }
  if (fileBytes() > kWebpLargestFileBytes) {
    error = "the animation would be " + std::to_string(fileBytes()) +
            " bytes; a WebP file holds at most " + std::to_string(kWebpLargestFileBytes);
    return false;
  }
  if (stored_.size() == 1) {
    // Nothing moves: a still picture.
    file = stored_.front().still;
    return true;
  }
  WebPMux *mux = WebPMuxNew();
  if (mux == nullptr) {
    error = "no memory for the animation";
    return false;
  }
  const WebPMuxAnimParams animation = {kBackground, 0}; // looping for ever
  bool ok = WebPMuxSetCanvasSize(mux, width_, height_) == WEBP_MUX_OK &&
            WebPMuxSetAnimationParams(mux, &animation) == WEBP_MUX_OK;
  for (const Stored &frame : stored_) {
    if (!ok) break;
    WebPMuxFrameInfo info{};
    info.bitstream = {frame.still.data(), frame.still.size()};
    info.id = WEBP_CHUNK_ANMF;
    info.duration = frame.repeats * frameMs_;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_NO_BLEND; // every frame covers the whole canvas
    ok = WebPMuxPushFrame(mux, &info, 0) == WEBP_MUX_OK;
  }
  WebPData data;
  WebPDataInit(&data);
  if (ok) ok = WebPMuxAssemble(mux, &data) == WEBP_MUX_OK;
  if (ok) file.assign(data.bytes, data.bytes + data.size);
  if (!ok) error = "the animation could not be assembled";
  WebPDataClear(&data);
  WebPMuxDelete(mux);
  return ok;
}

bool writeWebpFile(const std::string &path, const std::vector<uint8_t> &file, std::string &error) {
  return replaceFileWith(
      path, std::string_view(reinterpret_cast<const char *>(file.data()), file.size()), error);
}

} // namespace fogio
