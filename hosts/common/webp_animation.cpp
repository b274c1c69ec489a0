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
  const auto failed = [&](int number) {
    error = "cannot write " + path + ": " + std::strerror(number);
    return false;
  };
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  std::string temporary = (folder / ".fog-XXXXXX").string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return failed(errno);
  size_t written = 0;
  while (written < file.size()) {
    const ssize_t n = ::write(fd, file.data() + written, file.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int number = n < 0 ? errno : ENOSPC;
      ::close(fd);
      ::unlink(temporary.c_str());
      return failed(number);
    }
    written += static_cast<size_t>(n);
  }
  // A new file gets the usual permissions (mkstemp makes it private).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int number = ::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0 ? errno : 0;
  if (::close(fd) != 0 && number == 0) number = errno;
  if (number != 0) {
    ::unlink(temporary.c_str());
    return failed(number);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    number = errno;
    ::unlink(temporary.c_str());
    return failed(number);
  }
  return true;
}

} // namespace fogio
