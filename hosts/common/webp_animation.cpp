// webp_animation.cpp - libwebp's animation encoder, lossless, behind a small
// class that owns it.
#include "webp_animation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "replace_file.h"

namespace fogio {

struct WebpAnimation::Encoder {
  WebPAnimEncoder *encoder = nullptr;
  WebPConfig config{};
  ~Encoder() { WebPAnimEncoderDelete(encoder); }
};

namespace {

std::string encoderError(WebPAnimEncoder *encoder, const char *what) {
  const char *reason = encoder != nullptr ? WebPAnimEncoderGetError(encoder) : nullptr;
  return std::string(what) +
         (reason != nullptr && *reason != '\0' ? std::string(": ") + reason : "");
}

} // namespace

int webpFrameMilliseconds(double seconds) {
  const double ms = std::fabs(seconds) * 1000.0;
  if (!(ms >= kWebpShortestFrameMs)) return kWebpShortestFrameMs;
  if (ms >= kWebpLongestFrameMs) return kWebpLongestFrameMs;
  return static_cast<int>(std::lround(ms));
}

WebpAnimation::WebpAnimation(int32_t width, int32_t height, int frameMs)
    : encoder_(std::make_unique<Encoder>()), width_(width), height_(height), frameMs_(frameMs) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) return;
  options.anim_params.loop_count = 0; // for ever
  options.allow_mixed = 0;            // every frame lossless
  if (!WebPConfigInit(&encoder_->config)) return;
  // Exact pixels, at a moderate effort: the pictures are small and smooth.
  if (!WebPConfigLosslessPreset(&encoder_->config, 6)) return;
  encoder_->config.exact = 1;
  encoder_->encoder = WebPAnimEncoderNew(width, height, &options);
}

WebpAnimation::~WebpAnimation() = default;

bool WebpAnimation::addFrame(const uint8_t *rgb, std::string &error) {
  if (encoder_->encoder == nullptr) {
    error = "the animation encoder could not be made for " + std::to_string(width_) + "x" +
            std::to_string(height_) + " frames";
    return false;
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) {
    error = "the animation encoder is of another version";
    return false;
  }
  picture.use_argb = 1;
  picture.width = width_;
  picture.height = height_;
  bool ok = WebPPictureImportRGB(&picture, rgb, width_ * 3) != 0;
  if (!ok) error = "no memory for an animation frame";
  const int timestamp = frames_ * frameMs_;
  if (ok && !WebPAnimEncoderAdd(encoder_->encoder, &picture, timestamp, &encoder_->config)) {
    error = encoderError(encoder_->encoder, "an animation frame could not be encoded");
    ok = false;
  }
  WebPPictureFree(&picture);
  if (ok) ++frames_;
  return ok;
}

bool WebpAnimation::finish(std::vector<uint8_t> &file, std::string &error) {
  if (encoder_->encoder == nullptr || frames_ == 0) {
    error = "an animation needs at least one frame";
    return false;
  }
  // The last frame lasts until this time.
  if (!WebPAnimEncoderAdd(encoder_->encoder, nullptr, frames_ * frameMs_, nullptr)) {
    error = encoderError(encoder_->encoder, "the animation could not be ended");
    return false;
  }
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder_->encoder, &data)) {
    error = encoderError(encoder_->encoder, "the animation could not be assembled");
    return false;
  }
  file.assign(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  return true;
}

bool writeWebpFile(const std::string &path, const std::vector<uint8_t> &file, std::string &error) {
  return replaceFileWith(
      path, std::string_view(reinterpret_cast<const char *>(file.data()), file.size()), error);
}

} // namespace fogio
