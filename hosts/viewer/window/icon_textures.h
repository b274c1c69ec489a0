// icon_textures.h - the layers' stack icons as GL textures for the stack
// panel. A layer draws its icon once (through its stackIconGet slot, on the
// toolkit's canvas) and hands back the same canvas afterwards, so a texture
// is made once per layer and canvas and kept while the layer is in the
// stack. (A canvas is never freed while the display lives, so a new layer
// at a closed one's address still gets its own texture.)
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

  // The icon of `layer` made for `stackWindow` at `width` pixels (an error
  // the layer reports is shown through the viewer).
  IconTexture iconOf(FeatureLayer *layer, UikCanvas *stackWindow, int32_t width);

  // Forgets (and deletes the textures of) every layer not in `layers`.
  void keepOnly(const std::vector<FeatureLayer *> &layers);

 private:
  struct Made {
    const UikCanvas *canvas = nullptr;
    IconTexture icon;
  };
  std::map<FeatureLayer *, Made> icons_;
};

} // namespace fogviewer
