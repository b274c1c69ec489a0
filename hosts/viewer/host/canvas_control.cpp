// canvas_control.cpp - the canvas control API: screen canvases for host
// programs, reading pixels back, saving a canvas as PNG, and the fixed
// string extents that placement checks use.
#include <new>

#include "canvas_raster.h"
#include "png_write.h"

namespace viewerhost::canvas {

namespace {
// One setting shared by every canvas on every display. While it is nullopt, text is measured with
// the real font.
std::optional<StringExtents> fixedExtents;
} // namespace

// Returns what setFixedStringExtents last stored, or nullopt if it was never set or was reset.
const std::optional<StringExtents> &fixedStringExtents() {
  return fixedExtents;
}

} // namespace viewerhost::canvas

namespace viewerhost {

using canvas::liveCanvas;
using canvas::RasterCanvas;

UikCanvas *createScreenCanvas(UikDisplay *display, int32_t width, int32_t height) {
  // White (255, 255, 255) is the window background fill. makeCanvas is left to check the display
  // and both sides.
  return canvas::makeCanvas(display, width, height, canvas::Rgb{255, 255, 255}, nullptr);
}

std::optional<CanvasSize> canvasSize(const UikCanvas *canvas) {
  const RasterCanvas *c = liveCanvas(canvas);
  if (c == nullptr) return std::nullopt;
  return CanvasSize{c->width, c->height};
}

std::optional<CanvasPixel> canvasPixel(const UikCanvas *canvas, int32_t x, int32_t y) {
  const RasterCanvas *c = liveCanvas(canvas);
  // The bounds check comes before index, so index is only used for a pixel inside the canvas.
  if (c == nullptr || !c->contains(x, y)) return std::nullopt;
  const canvas::Rgb p = c->pixels[c->index(x, y)];
  return CanvasPixel{p.red, p.green, p.blue};
}

std::optional<bool> canvasPixelOpaque(const UikCanvas *canvas, int32_t x, int32_t y) {
  const RasterCanvas *c = liveCanvas(canvas);
  if (c == nullptr || !c->contains(x, y)) return std::nullopt;
  // A canvas without a mask is opaque everywhere. With a mask, a zero entry marks a clear pixel.
  return c->mask.empty() || c->mask[c->index(x, y)] != 0;
}

bool writeCanvasPng(const UikCanvas *canvas, const std::string &path) {
  const RasterCanvas *c = liveCanvas(canvas);
  if (c == nullptr) return false;
  // The cast below treats the pixel vector as packed rows of 3 bytes each, so a 2-pixel row is 6
  // bytes. Padding in Rgb would break this.
  static_assert(sizeof(canvas::Rgb) == 3, "pixels are packed RGB");
  return pngWriteRgb(path.c_str(), c->width, c->height,
                     reinterpret_cast<const uint8_t *>(c->pixels.data()));
}

bool writeCanvasPng(const UikCanvas *canvas, std::FILE *stream) {
  const RasterCanvas *c = liveCanvas(canvas);
  if (c == nullptr) return false;
  // The stream is left open for the caller to close.
  return pngWriteRgbStream(stream, c->width, c->height,
                           reinterpret_cast<const uint8_t *>(c->pixels.data()));
}

void setFixedStringExtents(std::optional<StringExtents> extents) {
  // Stays in force for all later measuring until it is called with std::nullopt.
  canvas::fixedExtents = extents;
}

std::vector<DrawnText> drawnTexts(const UikCanvas *canvas) {
  const RasterCanvas *c = liveCanvas(canvas);
  if (c == nullptr) return {};
  // Returns the record by value, so later drawing on the canvas does not change the list the
  // caller holds.
  return c->texts;
}

} // namespace viewerhost
