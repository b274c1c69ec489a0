// contact_sheet.h - the animation's contact sheet built from the frame files
// already written, a band of rows at a time, so that the memory it takes is
// bounded whatever the number and size of the frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fogrender {

// Where the frames go on the sheet: `columns` to a row, `gap` pixels apart
// and around, on a dark background (as contactSheet in rgb_image.h lays an
// image in memory out).
struct SheetLayout {
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
  int32_t frames = 0;
  int32_t columns = 0; // at most `frames`
  int32_t gap = 0;
  int64_t width = 0;
  int64_t height = 0;
};

SheetLayout sheetLayout(int32_t frameWidth, int32_t frameHeight, int32_t frames, int32_t columns,
                        int32_t gap);

// The most memory a band of sheet rows takes by default.
inline constexpr int64_t kSheetBandBytes = int64_t(32) << 20;

// Writes the sheet of the frames in `framePaths` (PNG files of the layout's
// frame size, as savePicture writes them) to `path`, through a temporary
// renamed into place, filling at most `bandBytes` of sheet rows at a time
// (at least one row). False, with `error`, when a frame cannot be read back
// or the sheet cannot be written; Ctrl-C stops it too.
bool writeContactSheet(const std::vector<std::string> &framePaths, const SheetLayout &layout,
                       const std::string &path, std::string &error,
                       int64_t bandBytes = kSheetBandBytes);

} // namespace fogrender
