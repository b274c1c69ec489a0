// simd_levels.h - runs a texture test once per instruction-set level of the
// noise kernels, skipping the levels this CPU lacks, and puts the level
// back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "noise3_lanes.h"

// Mixed into a fixture: call choose() from SetUp, restore() from TearDown.
class SimdLevelChoice {
 protected:
  // False (and the test should skip) when this CPU lacks the level.
  bool choose(SimdLevel level) {
    saved_ = simdLevelActive();
    return simdLevelSelect(level);
  }
  void restore() { simdLevelSelect(saved_); }

 private:
  SimdLevel saved_ = SimdLevel::Baseline;
};

class SimdLevelTest : public ::testing::TestWithParam<SimdLevel>, protected SimdLevelChoice {
 protected:
  void SetUp() override {
    if (!choose(GetParam())) GTEST_SKIP() << "this CPU has no " << simdLevelName(GetParam());
  }
  void TearDown() override { restore(); }
};

inline std::string simdLevelTestName(const ::testing::TestParamInfo<SimdLevel> &info) {
  return simdLevelName(info.param);
}
