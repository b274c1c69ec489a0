// picture_texture.h - an RGB picture as an OpenGL texture that the panels
// show pixel for pixel: nearest texels, no mipmaps, bytes uploaded as they
// are.
#pragma once

#include <cstdint>

#include "rgb_image.h"

namespace fogrender {

class PictureTexture {
 public:
  PictureTexture() = default;
  ~PictureTexture();
  PictureTexture(const PictureTexture &) = delete;
  PictureTexture &operator=(const PictureTexture &) = delete;

  // Replaces the texture's content with `picture` (the context must be
  // current). An empty picture leaves the texture empty.
  void upload(const RgbImage &picture);

  bool empty() const { return width_ == 0; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // For ImGui::Image.
  void *id() const;

 private:
  unsigned texture_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

} // namespace fogrender
