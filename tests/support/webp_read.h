// webp_read.h - reads an animated WebP back with libwebp's demuxer, for tests
// that check the animations a program wrote: the canvas size, the loop
// count, each frame as 8-bit RGB with the time it ends at.
//
// Header-only; the test executable links libwebpdemux. A file that is not a
// readable animation gives an animation with ok() false; a frame that is not
// fully opaque makes `opaque` false.
#pragma once

#include <webp/demux.h>

#include <cstdint>
#include <string>
#include <vector>

struct WebpFrame {
  std::vector<uint8_t> rgb; // 3 bytes per pixel, rows from the top
  int endMs = 0;            // the time the frame ends at
};

struct WebpRead {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t loopCount = 0;
  bool opaque = true;
  std::vector<WebpFrame> frames;

  bool ok() const { return width > 0 && height > 0 && !frames.empty(); }
};

inline WebpRead readWebpAnimation(const std::string &bytes) {
  WebpRead result;
  WebPData data{reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return result;
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return result;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info)) {
    std::vector<WebpFrame> frames;
    bool complete = true;
    while (complete && WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t *rgba = nullptr;
      int timestamp = 0;
      complete = WebPAnimDecoderGetNext(decoder, &rgba, &timestamp) != 0;
      if (!complete) break;
      WebpFrame frame;
      frame.endMs = timestamp;
      const size_t pixels = size_t(info.canvas_width) * size_t(info.canvas_height);
      frame.rgb.resize(pixels * 3);
      for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < 3; ++c) frame.rgb[i * 3 + c] = rgba[i * 4 + c];
        if (rgba[i * 4 + 3] != 255) result.opaque = false;
      }
      frames.push_back(std::move(frame));
    }
    if (complete && frames.size() == info.frame_count) {
      result.width = static_cast<int32_t>(info.canvas_width);
      result.height = static_cast<int32_t>(info.canvas_height);
      result.loopCount = info.loop_count;
      result.frames = std::move(frames);
    }
  }
  WebPAnimDecoderDelete(decoder);
  return result;
}
