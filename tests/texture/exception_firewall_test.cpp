// No exception leaves the texture module: a host callback that runs out of
// memory part-way through an export gives that export's failure result,
// puts back what the export changed for the host, and the module goes on
// working.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "cad_control.h"
#include "cad_texture_fixture.h"
#include "exports.h"
#include "fog_params.h"

namespace {

[[noreturn]] void outOfMemory() {
  throw std::bad_alloc();
}

class ExceptionFirewallTest : public CadTextureTest {};

TEST_F(ExceptionFirewallTest, APreviewStoppedByAThrowPutsEverythingBack) {
  static int pixelsLeft = 0;
  const PreviewAbortTest throwsAfterBudget = []() -> int32_t {
    if (pixelsLeft-- == 0) outOfMemory();
    return 0;
  };
  for (int32_t dialogMode : {0, 5}) {
    SCOPED_TRACE(dialogMode);
    cadhost::reset();
    TextureModuleDescription description = textureModuleDescription;
    description.dialogMode = dialogMode;
    textureModule_describe(description, &currentFogParams);

    std::vector<uint8_t> image(3 * 4 * 3, 0xEE);
    int32_t size[2] = {4, 3};
    pixelsLeft = 5;
    EXPECT_EQ(dlmTextureDisplay(image.data(), size, throwsAfterBudget), PREVIEW_ABORTED);
    EXPECT_EQ(cadhost::userAbortLog(), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(cadhost::userAbortEnabled());
    EXPECT_EQ(cadhost::commandLog().size(), dialogMode != 0 ? 1u : 0u);
    EXPECT_EQ(activeFogParams, &currentFogParams);
    // The stopping pixel (row 1, column 1: its red byte) is untouched.
    EXPECT_EQ(image[3 * 4 + 1], 0xEE);

    // The next picture is whole.
    EXPECT_EQ(dlmTextureDisplay(image.data(), size, nullptr), 0);
    EXPECT_EQ(activeFogParams, &currentFogParams);
  }
}

TEST_F(ExceptionFirewallTest, ASampleWhoseViewSetUpThrowsIsClearAndTheNextIsShaded) {
  cadhost::setView(5, {{6.0, 7.0, 8.0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0});
  cadhost::publish(cadhost::Symbol::SpotFunctions);
  TextureSample sample{};
  sample.flags = SAMPLE_VIEW_POINT;
  sample.windowId = 5;
  sample.materialId = 31;
  sample.viewPoint[0] = 1.5f;
  sample.viewPoint[1] = 2.5f;
  sample.viewPoint[2] = 0.5f;

  SpotFunction &screenRect = cadhost::spotTable()[SPOT_SCREEN_RECT];
  const SpotFunction hostOwn = screenRect;
  screenRect = reinterpret_cast<SpotFunction>(
      +[](int32_t *, int32_t *, int32_t *, int32_t *) { outOfMemory(); });
  TextureColor color{1.0f, 2.0f, 3.0f, 4.0f};
  EXPECT_EQ(dlmTextureProcedure(&color, &sample), &color);
  screenRect = hostOwn;
  EXPECT_EQ(color.red, 0.0f);
  EXPECT_EQ(color.green, 0.0f);
  EXPECT_EQ(color.blue, 0.0f);
  EXPECT_EQ(color.transparency, 255.0f);

  // The same sample now shades as it does for a module that never saw the
  // failure.
  TextureColor after{};
  dlmTextureProcedure(&after, &sample);
  dlmTextureCleanup(0);
  TextureColor fresh{};
  dlmTextureProcedure(&fresh, &sample);
  EXPECT_EQ(after.red, fresh.red);
  EXPECT_EQ(after.green, fresh.green);
  EXPECT_EQ(after.blue, fresh.blue);
  EXPECT_EQ(after.transparency, fresh.transparency);
  EXPECT_LT(fresh.transparency, 255.0f);
}

} // namespace
