// contact_sheet.cpp - the sheet's rows made from the frame files: a band of
// sheet rows is filled from every frame that crosses it, each frame read
// back row by row, and handed to the PNG writer.
#include "contact_sheet.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "interrupt.h"
#include "png_write.h"
#include "replace_file.h"

namespace fogrender {
namespace {

// Painted under every band, so it shows in the gaps and in the empty cells of a last row with
// fewer frames than columns.
constexpr uint8_t kSheetBackground[3] = {24, 24, 28};

// Instead of printing, a libpng error jumps back to the setjmp in readHeader or readRow, and that
// function returns false; warnings are dropped.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: each function that sets a jump point
// holds only plain values.
bool readHeader(png_structp png, png_infop info, FILE *file, png_uint_32 &width,
                png_uint_32 &height, int &depth, int &colour, int &interlace) {
  // setjmp returns nonzero only when quietError jumps back during png_read_info, so false means a
  // header that libpng could not read.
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

// A frame checked by open is 8-bit RGB and not interlaced, so each call fills exactly frameWidth *
// 3 bytes with the next row from the top.
bool readRow(png_structp png, uint8_t *row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

// One frame file read from the top, a row at a time.
class FrameRows {
 public:
  // The read and info structs are freed together, and the file is closed after them, whichever
  // step of open failed.
  ~FrameRows() {
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
    if (file_ != nullptr) std::fclose(file_);
  }

  bool open(const std::string &path, int32_t width, int32_t height, std::string &error) {
    // Set before any step, so every early false return below carries this message; only a header
    // that does not match is reported differently.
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
    // A frame must keep the size, bit depth, colour type and interlacing savePicture gave it, so
    // that its rows can be copied byte for byte into the sheet.
    if (w != png_uint_32(width) || h != png_uint_32(height) || depth != 8 ||
        colour != PNG_COLOR_TYPE_RGB || interlace != PNG_INTERLACE_NONE) {
      error = "the frame " + path + " changed while the animation was made";
      return false;
    }
    return true;
  }

  bool next(uint8_t *row) { return readRow(png_, row); }

 private:
  FILE *file_ = nullptr;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Passed as the context of the row callback; the band starts empty (bandTop and bandEnd both 0),
// so the first request for row 0 fills it.
struct SheetRows {
  const std::vector<std::string> *paths = nullptr;
  SheetLayout layout;
  int64_t bandRows = 0;
  int64_t bandTop = 0; // the sheet row the band starts at
  int64_t bandEnd = 0; // one past its last row
  std::vector<uint8_t> band;
  // Scratch space for one frame row, frameWidth * 3 bytes, sized by writeContactSheet.
  std::vector<uint8_t> frameRow;
  // Set only when a frame cannot be read back, which lets writeContactSheet tell that failure
  // apart from an encoding failure.
  std::string error;

  // Fills the band of sheet rows from `top`.
  bool fillBand(int64_t top) {
    const size_t rowBytes = size_t(layout.width) * 3;
    bandTop = top;
    // The last band can be short: with height 10, bandRows 4 and top 8, bandEnd is 10.
    bandEnd = std::min(layout.height, top + bandRows);
    // The whole band is repainted, so rows left over from the previous band never show through the
    // gaps.
    for (size_t i = 0; i < band.size(); i += 3) std::copy_n(kSheetBackground, 3, &band[i]);
    const int64_t pitch = int64_t(layout.frameHeight) + layout.gap;
    for (int32_t i = 0; i < layout.frames; ++i) {
      // Frame i sits in sheet row i / columns and column i % columns; with columns 4, 160x120
      // frames and gap 8, frame 5 has top 8 + 1*128 = 136 and left 8 + 1*168 = 176.
      const int64_t frameTop = layout.gap + int64_t(i / layout.columns) * pitch;
      const int64_t left =
          layout.gap + int64_t(i % layout.columns) * (layout.frameWidth + layout.gap);
      const int64_t first = std::max(bandTop, frameTop);
      const int64_t last = std::min(bandEnd, frameTop + layout.frameHeight);
      // A frame that does not cross the band is skipped without opening its file.
      if (first >= last) continue;
      // A new reader is opened for each band the frame crosses; PNG rows come only in order, so
      // the rows above the band are read and thrown away.
      FrameRows frame;
      if (!frame.open((*paths)[size_t(i)], layout.frameWidth, layout.frameHeight, error))
        return false;
      for (int64_t y = frameTop; y < last; ++y) {
        if (!frame.next(frameRow.data())) {
          error = "cannot read the frame " + (*paths)[size_t(i)] + " back";
          return false;
        }
        if (y < first) continue;
        std::copy(frameRow.begin(), frameRow.end(),
                  band.begin() + ptrdiff_t(size_t(y - bandTop) * rowBytes + size_t(left) * 3));
      }
    }
    return true;
  }

  // Rows below bandEnd are served from the band as it is, and fillBand only moves forward, so the
  // writer must ask for rows in rising order from 0.
  static bool row(void *context, int32_t y, uint8_t *pixels) {
    auto *self = static_cast<SheetRows *>(context);
    if (y >= self->bandEnd && !self->fillBand(y)) return false;
    const size_t rowBytes = size_t(self->layout.width) * 3;
    std::copy_n(self->band.begin() + ptrdiff_t(size_t(y - self->bandTop) * rowBytes), rowBytes,
                pixels);
    return true;
  }
};

} // namespace

SheetLayout sheetLayout(int32_t frameWidth, int32_t frameHeight, int32_t frames, int32_t columns,
                        int32_t gap) {
  // The columns are clamped to the frame count: 3 frames with 8 columns give a sheet 3 frames
  // wide.
  SheetLayout layout{frameWidth, frameHeight, frames, std::min(columns, frames), gap};
  // Without frames or columns, width and height stay 0, which writeContactSheet rejects.
  if (frames < 1 || layout.columns < 1) return layout;
  // The row count is rounded up: 10 frames in 4 columns take 3 rows, so 160x120 frames with gap 8
  // give 4*160 + 5*8 = 680 by 3*120 + 4*8 = 392 pixels.
  const int64_t rows = (int64_t(frames) + layout.columns - 1) / layout.columns;
  layout.width = int64_t(layout.columns) * frameWidth + int64_t(layout.columns + 1) * gap;
  layout.height = rows * frameHeight + (rows + 1) * gap;
  return layout;
}

bool writeContactSheet(const std::vector<std::string> &framePaths, const SheetLayout &layout,
                       const std::string &path, std::string &error, int64_t bandBytes) {
  // Every check is made before the output is opened, so a layout that is rejected leaves nothing
  // behind at `path`.
  if (layout.width < 1 || layout.height < 1 || layout.width > kPngMaxSide ||
      layout.height > kPngMaxSide || framePaths.size() != size_t(layout.frames)) {
    error = "cannot write " + path + ": the sheet does not fit a PNG file";
    return false;
  }
  SheetRows rows;
  rows.paths = &framePaths;
  rows.layout = layout;
  const int64_t rowBytes = layout.width * 3;
  // With 32 MiB and a width of 680 (2040 bytes a row) this is 16448 rows, clamped to the sheet's
  // 392; a row wider than bandBytes still gets one.
  rows.bandRows = std::max<int64_t>(1, std::min(layout.height, bandBytes / rowBytes));
  rows.band.resize(size_t(rows.bandRows * rowBytes));
  rows.frameRow.resize(size_t(layout.frameWidth) * 3);
  fogio::FileReplacement file;
  if (!file.open(path, error)) return false;
  if (!pngWriteRgbRows(file.stream(), int32_t(layout.width), int32_t(layout.height),
                       &SheetRows::row, &rows, &interrupted) ||
      interrupted()) {
    // rows.error is set only by fillBand, so a frame that cannot be read is reported as it stands;
    // any other failure, including Ctrl-C seen after the writer returns, is abandoned with a
    // general reason.
    if (!rows.error.empty()) {
      file.discard();
      error = rows.error;
      return false;
    }
    return file.abandon(error,
                        interrupted() ? "stopped by Ctrl-C" : "the sheet could not be encoded");
  }
  return file.commit(error);
}

} // namespace fogrender
