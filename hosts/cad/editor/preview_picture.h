// preview_picture.h - the texture's own picture in the editor: what the
// module's dlmTextureDisplay draws (always its defaults at time 0, as the
// module is made), asked for again whenever the host's material editor
// would ask for it, that is after every change of the material.
//
// The abort test is live: while the picture is drawn it asks the window
// whether it must redraw, and if so the picture stops at the next pixel and
// is drawn again from the start later. Only a complete picture is ever
// shown; a stopped one's buffer is thrown away.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "rgb_image.h"
#include "texture_module.h"

namespace fogrender {

class PreviewPicture {
 public:
  // The picture at the size the module prefers, wanted at once.
  explicit PreviewPicture(const TextureModule &module);

  // Asks for the picture again.
  void request() { wanted_ = true; }
  bool wanted() const { return wanted_; }

  // Draws the wanted picture, calling `mustRedraw` before every pixel; a
  // true answer stops it. True when a complete picture was drawn (and is
  // now shown); false when nothing was wanted or it was stopped, in which
  // case it stays wanted.
  bool draw(const std::function<bool()> &mustRedraw);

  // The last complete picture; empty (width 0) until there is one.
  const RgbImage &shown() const { return shown_; }
  // How often the picture was stopped, and how often the abort test was
  // called in all.
  int64_t stops() const { return stops_; }
  int64_t abortTests() const { return abortTests_; }

 private:
  static int32_t abortTest();

  const TextureModule &module_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool wanted_ = true;
  std::vector<uint8_t> planar_;
  RgbImage shown_;
  int64_t stops_ = 0;
  int64_t abortTests_ = 0;
  const std::function<bool()> *mustRedraw_ = nullptr;
};

} // namespace fogrender
