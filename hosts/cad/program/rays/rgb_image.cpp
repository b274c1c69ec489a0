// rgb_image.cpp - rasters, the all-or-nothing PNG write and contact sheets.
#include "rgb_image.h"

#include <algorithm>
#include <cstdio>

#include "interrupt.h"
#include "png_write.h"
#include "replace_file.h"

namespace fogrender {
namespace {

// Fills the gaps and any grid cells left over after the last frame.
constexpr Rgb kSheetBackground{24, 24, 28};

} // namespace

RgbImage::RgbImage(int32_t w, int32_t h, Rgb fill) : width(w), height(h) {
  // The size is multiplied in size_t: w × h × 3 bytes, with no int overflow for large pictures.
  pixels.resize(size_t(w) * size_t(h) * 3);
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = fill.red;
    pixels[i + 1] = fill.green;
    pixels[i + 2] = fill.blue;
  }
}

Rgb RgbImage::at(int32_t x, int32_t y) const {
  // Pixel (x, y) starts at byte (y × width + x) × 3. At width 4, pixel (1, 2) starts at byte 27.
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
  return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

RgbImage fromPlanarRows(const std::vector<uint8_t> &planar, int32_t width, int32_t height) {
  RgbImage image(width, height);
  // A planar row holds width red bytes, then width green, then width blue. At width 4, x = 1 reads
  // bytes 1, 5 and 9 of its row.
  const size_t rowBytes = size_t(width) * 3;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t *row = planar.data() + rowBytes * size_t(y);
    for (int32_t x = 0; x < width; ++x)
      image.set(x, y, {row[x], row[width + x], row[2 * size_t(width) + x]});
  }
  return image;
}

bool writePng(const std::string &path, const RgbImage &image, std::string &error) {
  fogio::FileReplacement file;
  if (!file.open(path, error)) return false;
  // The encoder gets the interrupt test so it can stop part way. The test is repeated afterwards
  // to catch a Ctrl-C that comes after encoding finishes.
  if (!pngWriteRgbStream(file.stream(), image.width, image.height, image.pixels.data(),
                         &interrupted) ||
      interrupted()) {
    // The message depends on whether Ctrl-C or the encoder stopped the write.
    return file.abandon(error,
                        interrupted() ? "stopped by Ctrl-C" : "the picture could not be encoded");
  }
  return file.commit(error);
}

RgbImage contactSheet(const std::vector<RgbImage> &frames, int32_t columns, int32_t gap) {
  // No frames, or fewer than one column, gives a 0×0 image.
  if (frames.empty() || columns < 1) return {};
  const int32_t w = frames.front().width;
  const int32_t h = frames.front().height;
  const auto count = static_cast<int32_t>(frames.size());
  // Capping the columns keeps the sheet no wider than the frames need. With 5 frames and 3 columns
  // there are 2 rows, and the sheet is 3w + 4·gap wide by 2h + 3·gap high.
  columns = std::min(columns, count);
  const int32_t rows = (count + columns - 1) / columns;
  RgbImage sheet(columns * w + (columns + 1) * gap, rows * h + (rows + 1) * gap, kSheetBackground);
  for (int32_t i = 0; i < count; ++i) {
    // Frame i goes in grid column i % columns and grid row i / columns. With 3 columns, frame 4
    // sits at column 1, row 1, with left = gap + (w + gap).
    const int32_t left = gap + (i % columns) * (w + gap);
    const int32_t top = gap + (i / columns) * (h + gap);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) sheet.set(left + x, top + y, frames[size_t(i)].at(x, y));
  }
  return sheet;
}

} // namespace fogrender
