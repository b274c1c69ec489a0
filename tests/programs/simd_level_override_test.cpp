// fogrender refuses a FOG_SIMD_LEVEL that the texture module cannot follow,
// naming the levels, before it loads the module or writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "subprocess.h"
#include "temp_dir.h"

namespace {

ProcessResult paramsWithLevel(const std::string &value, const TempDir &dir) {
  // Both --out and the working directory are the empty temporary folder, so any file the run
  // writes would show at the emptiness check.
  return runProcess({"/usr/bin/env", "FOG_SIMD_LEVEL=" + value, FOG_RENDER_PROGRAM, "--out",
                     dir.path().string(), "params"},
                    dir.path().string());
}

TEST(FogrenderSimdLevel, AnUnknownLevelIsRefusedWithTheLevelsNamed) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const ProcessResult refused = paramsWithLevel("xyz", dir);
  EXPECT_EQ(refused.exitCode, 1) << refused.err;
  EXPECT_NE(refused.err.find("fogrender: FOG_SIMD_LEVEL=xyz: not a level (the levels are "
                             "baseline, avx2, avx512; this CPU runs baseline"),
            std::string::npos)
      << refused.err;
  // A refused level leaves standard output empty and the folder unwritten.
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // A named level is followed, and params then prints its values, fog_contrast among them.
  const ProcessResult followed = paramsWithLevel("baseline", dir);
  EXPECT_EQ(followed.exitCode, 0) << followed.err;
  EXPECT_NE(followed.out.find("fog_contrast"), std::string::npos) << followed.out;
}

} // namespace
