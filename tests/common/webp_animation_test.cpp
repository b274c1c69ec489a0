// The animated WebP writer: frames come back from libwebp's demuxer exactly,
// at the frame time asked for, looping; the file's size is known before it
// is made; bad input is refused with a reason; the file appears only whole.
#include "webp_animation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "webp_read.h"

namespace {

// A frame no encoder could guess: every channel of every pixel differs from
// its neighbours and from the same pixel of the other frames.
std::vector<uint8_t> noisyFrame(int32_t width, int32_t height, uint32_t seed) {
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t &byte : rgb) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return rgb;
}

// The finished file, which is as long as the animation said beforehand it
// would be (the size a long one is refused by).
std::string encode(fogio::WebpAnimation &movie) {
  std::vector<uint8_t> file;
  std::string error;
  const uint64_t foretold = movie.fileBytes();
  EXPECT_TRUE(movie.finish(file, error)) << error;
  EXPECT_EQ(file.size(), foretold);
  return std::string(file.begin(), file.end());
}

// The picture shown at `ms` into the animation, or null past its end.
const std::vector<uint8_t> *shownAt(const WebpRead &read, int ms) {
  for (const WebpFrame &frame : read.frames)
    if (ms < frame.endMs) return &frame.rgb;
  return nullptr;
}

TEST(WebpAnimation, EveryFrameIsShownExactlyForItsTimeLoopingForEver) {
  struct Case {
    int32_t width, height, frames, frameMs;
    std::vector<uint32_t> seeds; // equal seeds make equal frames
    size_t stored;               // frames in the file
  };
  // Odd sizes; a still stretch (two equal frames in a row), which the file
  // holds as one frame shown twice as long, unless that is longer than a
  // frame's time can be.
  const Case cases[] = {
      {37, 5, 3, 250, {0, 1, 2}, 3},
      {64, 48, 4, 1000, {0, 1, 1, 2}, 3},
      {3, 2, 3, 0xFFFFFF, {0, 0, 1}, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    fogio::WebpAnimation movie(c.width, c.height, c.frameMs);
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t seed : c.seeds) {
      frames.push_back(noisyFrame(c.width, c.height, seed));
      std::string error;
      ASSERT_TRUE(movie.addFrame(frames.back().data(), error)) << error;
    }
    EXPECT_EQ(movie.frameCount(), c.frames);
    const WebpRead read = readWebpAnimation(encode(movie));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.loopCount, 0u);
    EXPECT_TRUE(read.opaque);
    EXPECT_EQ(read.frames.size(), c.stored);
    EXPECT_EQ(read.frames.back().endMs, c.frames * c.frameMs);
    for (int32_t i = 0; i < c.frames; ++i) {
      // The first and the last millisecond of the frame's time.
      for (int ms : {i * c.frameMs, (i + 1) * c.frameMs - 1}) {
        const std::vector<uint8_t> *shown = shownAt(read, ms);
        ASSERT_NE(shown, nullptr) << ms;
        EXPECT_TRUE(*shown == frames[size_t(i)]) << "frame " << i << " at " << ms << " ms";
      }
    }
  }
}

TEST(WebpAnimation, OneFrameOrOnlyEqualFramesMakeAStillPicture) {
  for (int32_t count : {1, 3}) {
    fogio::WebpAnimation movie(3, 2, 250);
    const std::vector<uint8_t> frame = noisyFrame(3, 2, 7);
    std::string error;
    for (int32_t i = 0; i < count; ++i) ASSERT_TRUE(movie.addFrame(frame.data(), error)) << error;
    const WebpRead read = readWebpAnimation(encode(movie));
    ASSERT_TRUE(read.ok()) << count;
    ASSERT_EQ(read.frames.size(), 1u) << count;
    EXPECT_TRUE(read.frames[0].rgb == frame) << count;
  }
}

TEST(WebpAnimation, FrameTimeFollowsTheClockStepWithinTheFormatsBounds) {
  const struct {
    double seconds;
    int ms;
  } cases[] = {{0.25, 250},  {-0.25, 250}, {0.0, 20},       {0.001, 20},
               {0.0204, 20}, {1.5, 1500},  {1e9, 0xFFFFFF}, {0.0996, 100}};
  for (const auto &c : cases) EXPECT_EQ(fogio::webpFrameMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST(WebpAnimation, RefusesAnEmptyAnimationAndAnImpossibleSize) {
  std::vector<uint8_t> file;
  std::string error;
  fogio::WebpAnimation empty(8, 8, 100);
  EXPECT_FALSE(empty.finish(file, error));
  EXPECT_FALSE(error.empty());

  error.clear();
  fogio::WebpAnimation tooWide(20000, 1, 100);
  const std::vector<uint8_t> row(20000 * 3);
  EXPECT_FALSE(tooWide.addFrame(row.data(), error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(tooWide.finish(file, error));
}

TEST(WebpAnimation, FileAppearsWholeAndAFailedWriteLeavesTheOldOne) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.write("movie.webp", "older");
  const std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 1, 2, 3};
  std::string error;
  ASSERT_TRUE(fogio::writeWebpFile(path, bytes, error)) << error;
  EXPECT_EQ(TempDir::read(path), std::string(bytes.begin(), bytes.end()));
  // Only the file itself is left, readable by others as a new file is.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

  // A folder in the way: the write fails, names the file and leaves nothing.
  const std::string blocked = dir.file("folder.webp");
  std::filesystem::create_directory(blocked);
  EXPECT_FALSE(fogio::writeWebpFile(blocked, bytes, error));
  EXPECT_NE(error.find("folder.webp"), std::string::npos) << error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  EXPECT_FALSE(fogio::writeWebpFile(dir.file("missing/a.webp"), bytes, error));
  EXPECT_NE(error.find("missing/a.webp"), std::string::npos) << error;
}

} // namespace
