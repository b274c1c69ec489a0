// The batched preview: the plain picture's bytes at every instruction-set
// level, and the host calls, abort tests and state of one dlmTextureProcedure
// per pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cad_texture_fixture.h"
#include "fog_params_compare.h"
#include "fog_shading.h"
#include "fog_shading_reference.h"
#include "noise3.h"
#include "preview.h"
#include "scope_exit.h"
#include "simd_levels.h"

namespace {

constexpr uint8_t kSentinel = 0x5A;

// The preview as the host expects it, one dlmTextureProcedure per pixel:
// the defaults active while it draws, the preview instance made first, the
// host's abort handling off around the pixels, the host told at the end.
int32_t perPixelPreview(uint8_t *image, int32_t width, int32_t height, PreviewAbortTest abortTest) {
  textureModule_ensureSetUp(0);
  const TextureModuleDescription &module = textureModuleDescription;
  const FogTextureParams *remembered = fogParams_pointActiveAt(&fogParamDefaults);
  const ScopeExit restoreActive([remembered] { fogParams_pointActiveAt(remembered); });
  const ScopeExit tellEnded([&module] {
    if (module.dialogMode != 0)
      xelDialog_cmdNumberQueue(0, XEL_CMD_TEXTURE_PREVIEW_DONE, module.textureName, 1);
  });
  if (!textureInstance_find(-1, 1) && !textureInstance_create(-1, 1, "")) return PREVIEW_ABORTED;
  xelSystem_userAbortEnable(0);
  const ScopeExit abortHandlingBackOn([] { xelSystem_userAbortEnable(1); });
  const float stepU = float(double(module.previewExtentU) / width);
  const float stepV = float(double(module.previewExtentV) / height);
  TextureSample sample{};
  sample.flags = SAMPLE_UV;
  sample.materialId = -1;
  sample.v = 0.0f;
  for (int32_t row = 0; row < height; ++row) {
    sample.u = 0.0f;
    for (int32_t column = 0; column < width; ++column) {
      if (abortTest && abortTest() != 0) return PREVIEW_ABORTED;
      TextureColor color{};
      dlmTextureProcedure(&color, &sample);
      uint8_t *red = image + size_t(3) * width * row;
      red[column] = previewByte(color.red);
      red[width + column] = previewByte(color.green);
      red[2 * size_t(width) + column] = previewByte(color.blue);
      sample.u = sample.u + stepU;
    }
    sample.v = sample.v + stepV;
  }
  return 0;
}

// The module's preview, or the one written above.
int32_t preview(bool module, uint8_t *image, int32_t width, int32_t height,
                PreviewAbortTest abortTest) {
  int32_t size[2] = {width, height};
  return module ? dlmTextureDisplay(image, size, abortTest)
                : perPixelPreview(image, width, height, abortTest);
}

// The preview written plainly: every pixel shaded with the defaults at time
// 0 through the reference, u and v summed in single precision.
std::vector<uint8_t> plainPicture(int32_t width, int32_t height) {
  std::vector<uint8_t> image(size_t(3) * width * height);
  Noise3Lattice lattice;
  const float stepU = float(double(textureModuleDescription.previewExtentU) / width);
  const float stepV = float(double(textureModuleDescription.previewExtentV) / height);
  float v = 0.0f;
  for (int32_t row = 0; row < height; ++row) {
    float u = 0.0f;
    for (int32_t column = 0; column < width; ++column) {
      FogTextureParams block = fogParamDefaults;
      TextureColor color;
      const float point[3] = {u, v, 0.0f};
      shadeFogPointReference(color, block, point, 0.0, lattice);
      uint8_t *red = &image[size_t(3) * width * row];
      red[column] = previewByte(color.red);
      red[width + column] = previewByte(color.green);
      red[2 * width + column] = previewByte(color.blue);
      u = u + stepU;
    }
    v = v + stepV;
  }
  return image;
}

class PreviewLevelTest : public CadTextureTest,
                         public ::testing::WithParamInterface<SimdLevel>,
                         protected SimdLevelChoice {
 protected:
  void SetUp() override {
    CadTextureTest::SetUp();
    if (!choose(GetParam())) GTEST_SKIP() << "this CPU has no " << simdLevelName(GetParam());
  }
  void TearDown() override {
    restore();
    CadTextureTest::TearDown();
  }
};

TEST_P(PreviewLevelTest, PicturesOfEveryShapeEqualThePlainOnes) {
  struct Size {
    int32_t width, height;
  };
  for (const Size s : {Size{256, 256}, Size{97, 89}, Size{3001, 1}, Size{1, 3001}}) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    std::vector<uint8_t> image(size_t(3) * s.width * s.height, kSentinel);
    int32_t size[2] = {s.width, s.height};
    ASSERT_EQ(dlmTextureDisplay(image.data(), size, nullptr), 0);
    const std::vector<uint8_t> expected = plainPicture(s.width, s.height);
    size_t firstDifference = 0;
    while (firstDifference < image.size() && image[firstDifference] == expected[firstDifference])
      ++firstDifference;
    EXPECT_EQ(firstDifference, image.size()) << "first different byte";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PreviewLevelTest, ::testing::ValuesIn(kSimdLevels),
                         simdLevelTestName);

// Everything a preview shows the host and leaves behind.
struct PreviewRun {
  int32_t result = -1;
  std::vector<uint8_t> image;
  std::vector<std::string> hostCalls;
  std::vector<size_t> abortTestsAt; // host calls made before each abort test
  std::vector<int32_t> userAbortLog;
  std::vector<std::string> commands;
  std::vector<std::string> instances;
  bool activeBlockRestored = false;
};

class PreviewPathsTest : public CadTextureTest {
 protected:
  // A preview from a fresh module state (no instance, host reset), through
  // the module or one dlmTextureProcedure per pixel.
  static PreviewRun run(bool batched, int32_t width, int32_t height, int32_t stopAt,
                        int32_t dialogMode) {
    dlmTextureCleanup(0);
    cadhost::reset();
    cadhost::traceCalls(true);
    TextureModuleDescription description = textureModuleDescription;
    description.dialogMode = dialogMode;
    textureModule_describe(description, activeFogParams);
    abortTestsAt_.clear();
    stopAt_ = stopAt;
    PreviewRun r;
    r.image.assign(size_t(3) * width * height, kSentinel);
    r.result = preview(batched, r.image.data(), width, height, recordAbortTest);
    r.hostCalls = cadhost::callTrace();
    r.abortTestsAt = abortTestsAt_;
    r.userAbortLog = cadhost::userAbortLog();
    for (const cadhost::QueuedCommand &c : cadhost::commandLog())
      r.commands.push_back(std::to_string(c.queue) + " " + std::to_string(c.commandNumber) + " " +
                           c.argumentText + " " + std::to_string(c.flags));
    for (TextureInstance *i : instances()) r.instances.push_back(describe(*i));
    r.activeBlockRestored = activeFogParams == &currentFogParams;
    return r;
  }

  static std::string describe(const TextureInstance &i) {
    std::string d = std::to_string(i.materialId) + " " + std::to_string(i.mapNumber) + " " +
                    std::to_string(i.viewLocked) + " " + std::to_string(i.lastAltRender) + " " +
                    std::to_string(i.lastWindowId) + " " + i.materialName + " slot " +
                    std::to_string(i.currentSlot ? i.currentSlot - i.transformSlots : -1);
    for (const TransformSlot &slot : i.transformSlots)
      d += fogSameBits(slot, TransformSlot{}) ? " -" : " set";
    FogTextureParams defaults = fogParamDefaults;
    return d + " params " + fogParamsDifference(i.params, defaults);
  }

  static int32_t recordAbortTest() {
    abortTestsAt_.push_back(cadhost::callTrace().size());
    return int32_t(abortTestsAt_.size()) > stopAt_ && stopAt_ >= 0 ? 1 : 0;
  }

  static inline std::vector<size_t> abortTestsAt_;
  static inline int32_t stopAt_ = -1;
};

TEST_F(PreviewPathsTest, BatchedAndPerPixelPreviewsLookAlikeToTheHost) {
  struct Case {
    const char *name;
    int32_t width, height, stopAt, dialogMode;
  };
  const Case cases[] = {
      {"whole picture", 256, 256, -1, 0},
      {"stopped at pixel 1000", 256, 256, 1000, 0},
      {"stopped inside the first batch", 97, 89, 5, 1},
      {"dialog mode", 97, 89, -1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const PreviewRun perPixel = run(false, c.width, c.height, c.stopAt, c.dialogMode);
    const PreviewRun batched = run(true, c.width, c.height, c.stopAt, c.dialogMode);
    EXPECT_EQ(batched.result, perPixel.result);
    EXPECT_TRUE(batched.image == perPixel.image);
    EXPECT_EQ(batched.hostCalls, perPixel.hostCalls);
    EXPECT_EQ(batched.abortTestsAt, perPixel.abortTestsAt);
    EXPECT_EQ(batched.userAbortLog, perPixel.userAbortLog);
    EXPECT_EQ(batched.commands, perPixel.commands);
    EXPECT_EQ(batched.instances, perPixel.instances);
    EXPECT_TRUE(batched.activeBlockRestored);
    // The case shows something: host calls, and a stop where one was asked.
    EXPECT_FALSE(perPixel.hostCalls.empty());
    if (c.stopAt >= 0) {
      EXPECT_EQ(perPixel.result, PREVIEW_ABORTED);
      EXPECT_EQ(perPixel.abortTestsAt.size(), size_t(c.stopAt) + 1);
      const int32_t width = c.width;
      const int32_t column = c.stopAt % width;
      const size_t rowStart = size_t(3) * width * (c.stopAt / width);
      EXPECT_EQ(batched.image[rowStart + column], kSentinel) << "the stopping pixel stays";
      if (column > 0) {
        EXPECT_NE(batched.image[rowStart + column - 1], kSentinel);
      }
    }
  }
}

// Pixels of one batch whose instance block changes between them: each shows
// the block as its own frame found it, as one call per pixel would.
class PreviewChangingBlockTest : public CadTextureTest {
 protected:
  static std::vector<uint8_t> picture(bool batched, bool changing) {
    dlmTextureCleanup(0);
    abortTests_ = 0;
    changing_ = changing;
    std::vector<uint8_t> image(size_t(3) * kWidth * kHeight, kSentinel);
    EXPECT_EQ(preview(batched, image.data(), kWidth, kHeight, changeBlockSometimes), 0);
    return image;
  }

  // Before pixels 40 and 45 (in the middle of the second batch of a row),
  // and again a row later, the block changes under the preview.
  static int32_t changeBlockSometimes() {
    ++abortTests_;
    FogTextureParams *block = textureInstance_find(-1, 1);
    if (changing_ && block &&
        (abortTests_ == 41 || abortTests_ == 46 || abortTests_ == kWidth + 41)) {
      block->thickness = block->thickness * 0.5f + 0.75f;
      block->primaryColor[0] = 0.25;
      block->levelOfDetail = block->levelOfDetail + 1.0f;
    }
    return 0;
  }

  static constexpr int32_t kWidth = 97;
  static constexpr int32_t kHeight = 5;
  static inline int32_t abortTests_ = 0;
  static inline bool changing_ = false;
};

TEST_F(PreviewChangingBlockTest, EveryPixelShowsTheBlockItsFrameFound) {
  const std::vector<uint8_t> perPixel = picture(false, true);
  const std::vector<uint8_t> batched = picture(true, true);
  EXPECT_TRUE(batched == perPixel);
  // The change shows in the first row's reds from pixel 40 on, and only there.
  const std::vector<uint8_t> unchanged = picture(true, false);
  EXPECT_EQ(std::memcmp(perPixel.data(), unchanged.data(), 40), 0);
  EXPECT_NE(std::memcmp(perPixel.data() + 40, unchanged.data() + 40, kWidth - 40), 0);
}

} // namespace
