// frame_rows.cpp - libpng's reader over one frame file, quiet: its errors
// come back as false, never as messages of its own.
#include "frame_rows.h"

#include <csetjmp>

namespace fogrender {
namespace {

[[noreturn]] void quietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: each function that sets a jump point
// holds only plain values.
bool readHeader(png_structp png, png_infop info, FILE *file, png_uint_32 &width,
                png_uint_32 &height, int &depth, int &colour, int &interlace) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  depth = png_get_bit_depth(png, info);
  colour = png_get_color_type(png, info);
  interlace = png_get_interlace_type(png, info);
  return true;
}

bool readRow(png_structp png, uint8_t *row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

} // namespace

FrameRows::~FrameRows() {
  if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
  if (file_ != nullptr) std::fclose(file_);
}

bool FrameRows::open(const std::string &path, int32_t width, int32_t height, std::string &error) {
  error = "cannot read the frame " + path + " back";
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &quietError, &quietWarning);
  if (png_ == nullptr) return false;
  info_ = png_create_info_struct(png_);
  if (info_ == nullptr) return false;
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  if (!readHeader(png_, info_, file_, w, h, depth, colour, interlace)) return false;
  if (w != png_uint_32(width) || h != png_uint_32(height) || depth != 8 ||
      colour != PNG_COLOR_TYPE_RGB || interlace != PNG_INTERLACE_NONE) {
    error = "the frame " + path + " changed while the animation was made";
    return false;
  }
  return true;
}

bool FrameRows::next(uint8_t *row) {
  return readRow(png_, row);
}

} // namespace fogrender
