// The instruction-set level: what FOG_SIMD_LEVEL asks for, the message that
// refuses a value the module cannot follow, and the one choice the module
// makes at its first use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "noise3_lanes.h"

namespace {

TEST(SimdLevelChoice, AValueIsFollowedOnlyWhenItNamesALevelThisCpuRuns) {
  EXPECT_EQ(simdLevelRequested(nullptr), simdLevelBest());
  EXPECT_EQ(simdLevelRequestProblem(nullptr), "");
  for (SimdLevel level : kSimdLevels) {
    SCOPED_TRACE(simdLevelName(level));
    const bool runs = simdLevelAvailable(level);
    EXPECT_EQ(simdLevelRequested(simdLevelName(level)), runs ? level : simdLevelBest());
    const std::string problem = simdLevelRequestProblem(simdLevelName(level));
    EXPECT_EQ(problem.empty(), runs) << problem;
    if (!runs) {
      EXPECT_NE(problem.find("this CPU cannot run that level"), std::string::npos);
    }
  }
  for (const char *unknown : {"xyz", "", "AVX2", "avx2 ", "sse2"}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(simdLevelRequested(unknown), simdLevelBest());
    const std::string problem = simdLevelRequestProblem(unknown);
    EXPECT_EQ(problem.find(std::string("FOG_SIMD_LEVEL=") + unknown + ": not a level"), 0u)
        << problem;
    EXPECT_NE(problem.find("the levels are baseline, avx2, avx512"), std::string::npos) << problem;
    EXPECT_NE(problem.find("this CPU runs baseline"), std::string::npos) << problem;
  }
}

// The first use in a fresh process decides the level from the variable.
int firstLevelWith(const char *value) {
  setenv("FOG_SIMD_LEVEL", value, 1);
  return int(simdLevelActive());
}

TEST(SimdLevelChoice, TheFirstUseTakesTheVariableOrTheBestLevel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(firstLevelWith("baseline")), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(firstLevelWith("xyz")), ::testing::ExitedWithCode(int(simdLevelBest())),
              "");
  if (simdLevelAvailable(SimdLevel::Avx2)) {
    EXPECT_EXIT(std::exit(firstLevelWith("avx2")), ::testing::ExitedWithCode(1), "");
  }
}

} // namespace
