// icon_textures.h - the layers' stack icons as GL textures for the stack
// panel. A layer draws its icon once (through its stackIconGet slot, on the
// toolkit's canvas) and hands back the same canvas afterwards, so each
// layer's texture is made once and kept while the layer is in the stack.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "viewer_host.h"

namespace fogviewer {

struct IconTexture {
  unsigned texture = 0; // 0: the layer gave no icon
  int32_t width = 0;
  int32_t height = 0;
};

class IconTextures {
 public:
  IconTextures() = default;
  // Deletes the textures: the window's context must still be current.
  ~IconTextures();
  IconTextures(const IconTextures &) = delete;
  IconTextures &operator=(const IconTextures &) = delete;

  // The icon of `layer` made for `stackWindow` at `width` pixels; asked of
  // the layer once (an error it reports is shown through the viewer).
  IconTexture iconOf(FeatureLayer *layer, UikCanvas *stackWindow, int32_t width);

  // Forgets (and deletes the textures of) every layer not in `layers`.
  void keepOnly(const std::vector<FeatureLayer *> &layers);

 private:
  std::map<FeatureLayer *, IconTexture> icons_;
};

} // namespace fogviewer
