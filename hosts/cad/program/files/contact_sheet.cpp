// contact_sheet.cpp - the sheet's rows made from the frame files: a band of
// sheet rows is filled from every frame that crosses it, each frame read
// back row by row, and handed to the PNG writer.
#include "contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "frame_rows.h"
#include "interrupt.h"
#include "png_write.h"
#include "replace_file.h"

namespace fogrender {
namespace {

// The colour of the gaps and of cells with no frame.
constexpr uint8_t kSheetBackground[3] = {24, 24, 28};

// The row callback's state: a band of bandRows sheet rows, the rows it now holds, and the first
// frame error.
struct SheetRows {
  const std::vector<std::string> *paths = nullptr;
  SheetLayout layout;
  int64_t bandRows = 0;
  int64_t bandTop = 0; // the sheet row the band starts at
  int64_t bandEnd = 0; // one past its last row
  std::vector<uint8_t> band;
  std::vector<uint8_t> frameRow;
  std::string error;

  // Fills the band of sheet rows from `top`.
  bool fillBand(int64_t top) {
    const size_t rowBytes = size_t(layout.width) * 3;
    bandTop = top;
    // The last band stops at the sheet's height, so it can hold fewer than bandRows rows.
    bandEnd = std::min(layout.height, top + bandRows);
    for (size_t i = 0; i < band.size(); i += 3) std::copy_n(kSheetBackground, 3, &band[i]);
    const int64_t pitch = int64_t(layout.frameHeight) + layout.gap;
    for (int32_t i = 0; i < layout.frames; ++i) {
      // With columns 4, gap 8 and 160x120 frames, frame 6 is in row 1 and column 2: top 8 + 128 =
      // 136, left 8 + 2*168 = 344.
      const int64_t frameTop = layout.gap + int64_t(i / layout.columns) * pitch;
      const int64_t left =
          layout.gap + int64_t(i % layout.columns) * (layout.frameWidth + layout.gap);
      const int64_t first = std::max(bandTop, frameTop);
      const int64_t last = std::min(bandEnd, frameTop + layout.frameHeight);
      // Only frames whose rows overlap [bandTop, bandEnd) are opened.
      if (first >= last) continue;
      FrameRows frame;
      if (!frame.open((*paths)[size_t(i)], layout.frameWidth, layout.frameHeight, error))
        return false;
      // Reading starts at the frame's top row; rows above `first` are read only to reach the band
      // and are then skipped.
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

  static bool row(void *context, int32_t y, uint8_t *pixels) {
    auto *self = static_cast<SheetRows *>(context);
    // Rows are served from the band until y reaches bandEnd, when the next band starts at y, so
    // the writer must ask for rows in rising order.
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
  SheetLayout layout{frameWidth, frameHeight, frames, std::min(columns, frames), gap};
  if (frames < 1 || layout.columns < 1) return layout;
  // 7 frames in 3 columns take (7 + 2) / 3 = 3 rows.
  const int64_t rows = (int64_t(frames) + layout.columns - 1) / layout.columns;
  layout.width = int64_t(layout.columns) * frameWidth + int64_t(layout.columns + 1) * gap;
  layout.height = rows * frameHeight + (rows + 1) * gap;
  return layout;
}

bool writeContactSheet(const std::vector<std::string> &framePaths, const SheetLayout &layout,
                       const std::string &path, std::string &error, int64_t bandBytes) {
  if (layout.width < 1 || layout.height < 1 || layout.width > kPngMaxSide ||
      layout.height > kPngMaxSide || framePaths.size() != size_t(layout.frames)) {
    error = "cannot write " + path + ": the sheet does not fit a PNG file";
    return false;
  }
  SheetRows rows;
  rows.paths = &framePaths;
  rows.layout = layout;
  const int64_t rowBytes = layout.width * 3;
  // The band holds as many whole rows as fit in bandBytes, at least one and never more than the
  // sheet has.
  rows.bandRows = std::max<int64_t>(1, std::min(layout.height, bandBytes / rowBytes));
  rows.band.resize(size_t(rows.bandRows * rowBytes));
  rows.frameRow.resize(size_t(layout.frameWidth) * 3);
  fogio::FileReplacement file;
  if (!file.open(path, error)) return false;
  // Ctrl-C is checked again after the writer returns, so an interrupt it did not report still
  // keeps the sheet from being committed.
  if (!pngWriteRgbRows(file.stream(), int32_t(layout.width), int32_t(layout.height),
                       &SheetRows::row, &rows, &interrupted) ||
      interrupted()) {
    // A failure to read a frame back is reported with its own message; the others get the reason
    // passed to abandon.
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
