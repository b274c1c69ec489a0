// The animation's contact sheet streamed from the frame files band by band
// is the sheet laid out in memory, whatever the band's height.
#include "contact_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_read.h"
#include "rgb_image.h"
#include "temp_dir.h"

namespace {

using fogrender::RgbImage;

// A frame whose every pixel tells its frame, column and row apart.
RgbImage patternFrame(int index, int32_t width, int32_t height) {
  RgbImage frame(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      frame.set(x, y, {uint8_t(40 * index + x), uint8_t(3 * y), uint8_t(x * y + index)});
  return frame;
}

TEST(ContactSheet, StreamedBandsGiveTheSheetLaidOutInMemory) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  constexpr int32_t kWidth = 9, kHeight = 7, kFrames = 5, kColumns = 2, kGap = 2;
  std::vector<RgbImage> frames;
  std::vector<std::string> paths;
  for (int i = 0; i < kFrames; ++i) {
    frames.push_back(patternFrame(i, kWidth, kHeight));
    paths.push_back(dir.file("frame_" + std::to_string(i) + ".png"));
    std::string error;
    ASSERT_TRUE(fogrender::writePng(paths.back(), frames.back(), error)) << error;
  }
  const RgbImage expected = fogrender::contactSheet(frames, kColumns, kGap);
  const fogrender::SheetLayout layout =
      fogrender::sheetLayout(kWidth, kHeight, kFrames, kColumns, kGap);
  ASSERT_EQ(layout.width, expected.width);
  ASSERT_EQ(layout.height, expected.height);
  const int64_t rowBytes = layout.width * 3;
  // One row, a band that ends inside frames and gaps, and the whole sheet.
  for (int64_t band : {int64_t(1), 5 * rowBytes, 1000 * rowBytes}) {
    SCOPED_TRACE(band / rowBytes);
    std::string error;
    const std::string sheet = dir.file("sheet.png");
    ASSERT_TRUE(fogrender::writeContactSheet(paths, layout, sheet, error, band)) << error;
    const PngRgb read = readPngRgb(sheet);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.pixels, expected.pixels);
  }
  // A frame that is not what was written is told, and no sheet replaces the old one.
  dir.write("frame_3.png", "not a picture");
  std::string error;
  EXPECT_FALSE(fogrender::writeContactSheet(paths, layout, dir.file("sheet.png"), error, 1));
  EXPECT_NE(error.find("frame_3.png"), std::string::npos) << error;
  EXPECT_TRUE(readPngRgb(dir.file("sheet.png")).ok());
}

} // namespace
