// png_write.cpp - the PNG writer of the stand-in hosts, on libpng. libpng
// reports errors by longjmp, so the function that sets the jump point holds
// only plain values and releases everything after it returns.
#include "png_write.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// libpng's default handlers print to standard error; the callers report a
// failed write themselves, once, with the file and the reason.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// Where the rows come from: a whole picture in memory, or a function that
// fills `buffer` with row y.
struct RowSource {
  const uint8_t *pixels = nullptr;
  PngRowFunction row = nullptr;
  void *context = nullptr;
  uint8_t *buffer = nullptr;
};

// Writes one image to an open stream; false when libpng gave up part way, a
// row could not be made or `stop` asked to stop between rows.
bool writeImage(FILE *file, int32_t width, int32_t height, int colorType, int bytesPerPixel,
                const RowSource &source, bool (*stop)(), PngRowsWritten rowsWritten = nullptr,
                void *counted = nullptr) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &quietError, &quietWarning);
  if (png == nullptr) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Each row's difference from the pixel to its left, run-length coded: on
  // rendered pictures (flat sky, smooth shading) about a fifth larger than
  // trying every filter with full matching, and about six times faster.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
  for (int32_t y = 0; y < height; ++y) {
    const bool made = source.row == nullptr || source.row(source.context, y, source.buffer);
    if (!made || (stop != nullptr && stop())) {
      png_destroy_write_struct(&png, &info);
      return false;
    }
    png_write_row(png, source.row != nullptr ? source.buffer
                                             : source.pixels + static_cast<size_t>(y) * rowBytes);
    if (rowsWritten != nullptr) rowsWritten(counted, y + 1);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool fitsPng(const uint8_t *pixels, int32_t width, int32_t height) {
  return pixels != nullptr && width >= 1 && height >= 1 && width <= kPngMaxSide &&
         height <= kPngMaxSide;
}

bool writeFile(const char *path, int32_t width, int32_t height, int colorType, int bytesPerPixel,
               const uint8_t *pixels, PngRowsWritten rowsWritten = nullptr,
               void *context = nullptr) {
  if (path == nullptr || !fitsPng(pixels, width, height)) {
    return false;
  }
  FILE *file = std::fopen(path, "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = writeImage(file, width, height, colorType, bytesPerPixel, RowSource{pixels},
                                  nullptr, rowsWritten, context);
  // A full disk may only show when the buffered tail is flushed.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

} // namespace

bool pngWriteRgb(const char *path, int32_t width, int32_t height, const uint8_t *pixels) {
  return writeFile(path, width, height, PNG_COLOR_TYPE_RGB, 3, pixels);
}

bool pngWriteRgbCounted(const char *path, int32_t width, int32_t height, const uint8_t *pixels,
                        PngRowsWritten rowsWritten, void *context) {
  return writeFile(path, width, height, PNG_COLOR_TYPE_RGB, 3, pixels, rowsWritten, context);
}

bool pngWriteRgbStream(FILE *file, int32_t width, int32_t height, const uint8_t *pixels,
                       bool (*stop)(), PngRowsWritten rowsWritten, void *context) {
  if (file == nullptr || !fitsPng(pixels, width, height)) return false;
  return writeImage(file, width, height, PNG_COLOR_TYPE_RGB, 3, RowSource{pixels}, stop,
                    rowsWritten, context);
}

bool pngWriteRgbRows(FILE *file, int32_t width, int32_t height, PngRowFunction row, void *context,
                     bool (*stop)()) {
  if (file == nullptr || row == nullptr) return false;
  std::vector<uint8_t> buffer;
  try {
    buffer.resize(static_cast<size_t>(width) * 3);
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!fitsPng(buffer.data(), width, height)) return false;
  return writeImage(file, width, height, PNG_COLOR_TYPE_RGB, 3,
                    RowSource{nullptr, row, context, buffer.data()}, stop);
}

bool pngWriteRgba(const char *path, int32_t width, int32_t height, const uint8_t *pixels) {
  return writeFile(path, width, height, PNG_COLOR_TYPE_RGBA, 4, pixels);
}
