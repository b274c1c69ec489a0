// icon_textures.cpp - a canvas of the stand-in toolkit copied into a texture.
#include "icon_textures.h"

#include <GL/gl.h>

#include <algorithm>

#include "canvas_control.h"

namespace fogviewer {
namespace {

// Copies the canvas pixel by pixel into a tightly packed RGB buffer and uploads it as a new
// texture. Pixels the canvas cannot give come out white. A null canvas or one without a positive
// size gives texture 0, which callers read as no icon.
IconTexture textureOf(const UikCanvas *canvas) {
  IconTexture icon;
  const std::optional<viewerhost::CanvasSize> size = viewerhost::canvasSize(canvas);
  if (!size || size->width < 1 || size->height < 1) return icon;
  // Three bytes a pixel; a 40 by 20 canvas needs 2400 bytes.
  std::vector<uint8_t> pixels(static_cast<std::size_t>(size->width) * size->height * 3);
  for (int32_t y = 0; y < size->height; ++y) {
    for (int32_t x = 0; x < size->width; ++x) {
      const viewerhost::CanvasPixel p =
          viewerhost::canvasPixel(canvas, x, y).value_or(viewerhost::CanvasPixel{255, 255, 255});
      uint8_t *out = pixels.data() + (static_cast<std::size_t>(y) * size->width + x) * 3;
      out[0] = p.red;
      out[1] = p.green;
      out[2] = p.blue;
    }
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // Saving and restoring the texture and pixel-store state leaves the binding, alignment and row
  // length as the renderer had them.
  glPushAttrib(GL_TEXTURE_BIT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Rows are width times 3 bytes and need not be multiples of 4: a width of 5 gives 15-byte rows,
  // which the default alignment would misread.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size->width, size->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
               pixels.data());
  glPopClientAttrib();
  glPopAttrib();
  icon.texture = texture;
  icon.width = size->width;
  icon.height = size->height;
  return icon;
}

} // namespace

IconTextures::~IconTextures() {
  for (const auto &[layer, made] : icons_)
    if (made.icon.texture != 0) glDeleteTextures(1, &made.icon.texture);
}

// Asks the layer for its canvas on every call and reuses the stored texture while the same canvas
// comes back; a different canvas replaces the old texture. A layer without a stackIconGet slot, or
// one that gives no canvas, gets texture 0.
IconTexture IconTextures::iconOf(FeatureLayer *layer, UikCanvas *stackWindow, int32_t width) {
  const UikCanvas *canvas = nullptr;
  if (layer != nullptr && layer->methods != nullptr && layer->methods->stackIconGet != nullptr) {
    ErrorReport error = nullptr;
    canvas = layer->methods->stackIconGet(layer, stackWindow, width, &error);
    if (error != nullptr) hvis_ProcessErrorReport(&error);
  }
  Made &made = icons_[layer];
  // A canvas that yielded texture 0 last time is copied again on each call.
  if (made.canvas == canvas && (canvas == nullptr || made.icon.texture != 0)) return made.icon;
  if (made.icon.texture != 0) glDeleteTextures(1, &made.icon.texture);
  made.canvas = canvas;
  made.icon = textureOf(canvas);
  return made.icon;
}

void IconTextures::keepOnly(const std::vector<FeatureLayer *> &layers) {
  // erase hands back the next entry, so the loop advances only in the branch that keeps one.
  for (auto it = icons_.begin(); it != icons_.end();) {
    if (std::find(layers.begin(), layers.end(), it->first) != layers.end()) {
      ++it;
      continue;
    }
    if (it->second.icon.texture != 0) glDeleteTextures(1, &it->second.icon.texture);
    it = icons_.erase(it);
  }
}

} // namespace fogviewer
