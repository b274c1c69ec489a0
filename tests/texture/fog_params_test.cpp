// The parameter block's defaults, and the parameter table as the parser and
// the writer of parameter text use it: every parameter written from the
// working block reads back into the same field.
#include "fog_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cad_control.h"
#include "cad_texture_fixture.h"
#include "fog_params_compare.h"
#include "parameter_text.h"
#include "working_block.h"

namespace {

TEST(FogParamDefaults, HoldTheTunedValues) {
  const FogTextureParams &d = fogParamDefaults;
  EXPECT_EQ(d.relativeCoords, 1);
  EXPECT_EQ(double(d.driftSpeed), 0.30000001192092896);
  EXPECT_EQ(d.swirlSpeed, 90.0f);
  EXPECT_EQ(d.patternScaleZ, 1.0);
  EXPECT_EQ(d.patternOffsetZ, 0.0);
  const char name[20] = "Fog Color";
  EXPECT_EQ(std::memcmp(d.primaryColorName, name, sizeof name), 0);
  EXPECT_EQ(d.primaryColor[0], 1.0);
  EXPECT_EQ(d.primaryColor[1], 0.8999999761581421);
  EXPECT_EQ(d.primaryColor[2], 0.800000011920929);
  EXPECT_EQ(double(d.minimumDensity), 0.10000000149011612);
  EXPECT_EQ(d.maximumDensity, 1.0f);
  EXPECT_EQ(d.thickness, 1.0f);
  EXPECT_EQ(d.contrast, 1.0f);
  EXPECT_EQ(d.levelOfDetail, 3.0f);
  EXPECT_EQ(d.useUV, 1);
  EXPECT_EQ(d.animated, 0);
  EXPECT_EQ(d.timeSource, &staticZeroTime);
  EXPECT_EQ(*d.timeSource, 0.0);
}

class FogParameterTableTest : public CadTextureTest {};

// A block whose every parameter differs from the defaults.
FogTextureParams unusualBlock() {
  FogTextureParams block = fogParamDefaults;
  block.relativeCoords = 0;
  block.driftSpeed = -1.25f;
  block.swirlSpeed = 33.5f;
  block.patternScaleZ = 2.75;
  block.patternOffsetZ = -0.5;
  std::memset(block.primaryColorName, 0, sizeof block.primaryColorName);
  std::strcpy(block.primaryColorName, "Slate Grey");
  block.primaryColor[0] = 0.25;
  block.primaryColor[1] = 0.5;
  block.primaryColor[2] = 0.75;
  block.minimumDensity = 0.125f;
  block.maximumDensity = 0.875f;
  block.thickness = 1.5f;
  block.contrast = 2.5f;
  block.levelOfDetail = 4.5f;
  return block;
}

// The defaults as their published text reads back: the colour's widened
// floats are written with six decimals.
FogTextureParams defaultsAsPublished() {
  FogTextureParams block = fogParamDefaults;
  block.primaryColor[1] = 0.9;
  block.primaryColor[2] = 0.8;
  return block;
}

TEST_F(FogParameterTableTest, EveryParameterWrittenReadsBackIntoItsField) {
  const struct {
    const char *what;
    FogTextureParams block;
    FogTextureParams readBack;
  } cases[] = {
      {"the defaults", fogParamDefaults, defaultsAsPublished()},
      {"a block unlike them, exact in six decimals", unusualBlock(), unusualBlock()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FogTextureParams &working = workingBlockForTest();
    ASSERT_EQ(activeFogParams, &currentFogParams);
    working = c.block;
    XelStringList list = cadhost::makeStringList({});
    ASSERT_TRUE(fogParams_appendWorkingLines(list));
    EXPECT_EQ(cadhost::stringListMembers(list).size(), std::size_t(FOG_PARAMETER_COUNT));

    // A field no row reaches, or two rows sharing one, would keep the poison.
    std::memset(&working, 0x5A, sizeof working);
    fogParams_parseIntoWorking(list);
    working.useUV = c.block.useUV;
    working.animated = c.block.animated;
    working.timeSource = c.block.timeSource;
    EXPECT_FOG_PARAMS_EQ(currentFogParams, c.readBack);
    xelStringList_free(list);
  }
}

} // namespace
