// picture_texture.cpp - uploading pictures as textures.
#include "picture_texture.h"

#include <GL/gl.h>

#include <cstdint>

namespace fogrender {

// Deletes the GL texture only if one was ever made; like every GL call here, it needs the context
// current.
PictureTexture::~PictureTexture() {
  if (texture_ != 0) glDeleteTextures(1, &texture_);
}

void PictureTexture::upload(const RgbImage &picture) {
  width_ = picture.width;
  height_ = picture.height;
  // An empty picture returns before any GL call. The sizes are already zero, so empty() reports
  // true and the panels draw a blank area.
  if (width_ == 0 || height_ == 0) return;
  // Every state touched is put back: the panels and the caller draw after.
  glPushAttrib(GL_TEXTURE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // The texture name is created on the first non-empty upload and reused for every later one.
  if (texture_ == 0) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows of RGB bytes are 3 * width long and need not be a multiple of 4, e.g. width 5 gives
  // 15-byte rows. Alignment 1 lets GL read them tightly packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width_, height_, 0, GL_RGB, GL_UNSIGNED_BYTE,
               picture.pixels.data());
  glPopClientAttrib();
  glPopAttrib();
}

void *PictureTexture::id() const {
  // The GL texture name is widened to pointer size to serve as ImGui's texture ID.
  return reinterpret_cast<void *>(static_cast<uintptr_t>(texture_));
}

} // namespace fogrender
