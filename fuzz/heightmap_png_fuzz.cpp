// Fuzzes fogviewer's PNG height-map reader: the input is the file. A picture
// it accepts has sides from 1 to the limit, one level per pixel, and every
// level at most the value of white.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_files.h"
#include "heightmap_png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = writeFuzzFile("map.png", data, size);
  if (path.empty()) return 0;
  fogviewer::GreyImage image;
  std::string error;
  if (!fogviewer::readGreyPng(path, image, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (image.width < 1 || image.height < 1 || image.width > fogviewer::kMaxHeightMapSide ||
      image.height > fogviewer::kMaxHeightMapSide ||
      image.levels.size() != size_t(image.width) * size_t(image.height))
    std::abort();
  if (image.maxValue != 255 && image.maxValue != 65535) std::abort();
  for (uint16_t level : image.levels)
    if (level > image.maxValue) std::abort();
  return 0;
}
