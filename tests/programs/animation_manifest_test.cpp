// The animate run's manifest: written and read back whole, and a manifest
// that is not one refused with its line, frame files outside the folder
// included.
#include "animation_manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fogrender::AnimationManifest;

// Builds a manifest for frames 4 and 5, and each test takes a fresh copy, so editing one copy
// never changes another.
AnimationManifest sample() {
  AnimationManifest manifest;
  manifest.materialName = "valley";
  // Settings are ordered pairs, and the mismatch test reaches them by position: index 1 is the
  // contrast parameter and index 9 is "start".
  manifest.settings = {{"program", "fogrender 1.0.0"},
                       {"parameter", "fog_contrast 1.200000"},
                       {"parameter", "fog_primary_color 0.86 0.89 0.94"},
                       {"size", "160x120"},
                       {"pattern-scale", "12"},
                       {"points", "view"},
                       {"eye", "0,-24,7"},
                       {"target", "0,8,2"},
                       {"fov", "50"},
                       {"start", "0"},
                       {"step", "0.25"}};
  manifest.first = 4;
  manifest.last = 5;
  // Each frame pairs its number with a file name and a 64-bit digest, and the numbers run from
  // first to last with no gap.
  manifest.frames = {{4, "frame_004.png", 0x0123456789abcdefULL},
                     {5, "frame_005.png", 0xfedcba9876543210ULL}};
  return manifest;
}

TEST(AnimationManifest, ReadsBackWhatItWrites) {
  const AnimationManifest written = sample();
  AnimationManifest read;
  std::string error;
  // The round trip goes through the text form, so the parser must accept exactly what manifestText
  // writes; on failure the error string gives the reason.
  ASSERT_TRUE(fogrender::parseManifestText(fogrender::manifestText(written), read, error)) << error;
  EXPECT_EQ(read.materialName, written.materialName);
  EXPECT_EQ(read.settings, written.settings);
  EXPECT_EQ(read.first, 4);
  EXPECT_EQ(read.last, 5);
  ASSERT_EQ(read.frames.size(), 2u);
  EXPECT_EQ(read.frames[1].file, "frame_005.png");
  EXPECT_EQ(read.frames[1].digest, 0xfedcba9876543210ULL);
  // An empty result from manifestMismatch means the two manifests describe one animation.
  EXPECT_EQ(fogrender::manifestMismatch(read, written), "");
  int32_t width = 0;
  int32_t height = 0;
  // Width and height come from the "size" setting, so "160x120" gives 160 and 120.
  ASSERT_TRUE(fogrender::manifestFrameSize(read, width, height));
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 120);
  EXPECT_EQ(fogrender::manifestStep(read), 0.25);
}

TEST(AnimationManifest, MismatchNamesTheFirstSettingThatDiffers) {
  AnimationManifest other = sample();
  // The material name and the first frame are left out of the comparison, so the mismatch stays
  // empty after both change.
  other.materialName = "another name, same fog";
  other.first = 0;
  EXPECT_EQ(fogrender::manifestMismatch(sample(), other), "");
  // The message quotes both values, the first manifest's value first.
  other.settings[9].second = "0.5";
  EXPECT_EQ(fogrender::manifestMismatch(sample(), other), "their start differs (0 and 0.5)");
  // Once a parameter also differs, the message names the parameters and not the start, so
  // parameters are compared before the later settings.
  other.settings[1].second = "fog_contrast 1.3";
  EXPECT_EQ(fogrender::manifestMismatch(sample(), other), "their material parameters differ");
}

TEST(AnimationManifest, ALineThatIsNotAManifestsIsRefusedWithItsNumber) {
  const std::string good = fogrender::manifestText(sample());
  // Changes the first occurrence of `from` in the good text, so every `from` must appear there.
  const auto replaced = [&](const std::string &from, const std::string &to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    const char *error;
  };
  // Errors are matched as prefixes, so some cases give only the start of the expected message.
  const Case cases[] = {
      {replaced("frame_005.png", "../../etc/passwd"), "line 16: \"5 ../../etc/passwd "},
      {replaced("frame_005.png", ".."), "line 16: \"5 .. fedcba9876543210\" is not a frame"},
      {replaced("fedcba9876543210", "fedcba987654321"), "line 16:"},
      {replaced("fedcba9876543210", "FEDCBA9876543210"), "line 16:"},
      {replaced("frame 5 ", "frame 6 "), "line 16: frame 6 is out of order"},
      {replaced("frames 4 5", "frames 4 6"), "the frames stop at 5 instead of 6"},
      {replaced("frames 4 5", "frames 5 4"), "line 14: \"5 4\" is not a first and a last frame"},
      {replaced("size 160x120", "size 0x120"), "line 6: \"0x120\" is not a picture size"},
      {replaced("size 160x120", "size 160x120\nsize 160x120"), "line 7: \"size\" is not expected"},
      {replaced("step 0.25", "step nan"), "line 13: \"nan\" is not a finite number"},
      {replaced("step 0.25\n", ""), "no \"step\" line"},
      {replaced("fov 50", "colour red"), "line 11: \"colour\" is not expected here"},
      {replaced("fov 50", "fov  50"), ""},
      {good.substr(0, good.size() - 1), "line 16: the file ends inside a line"},
  };
  for (const Case &c : cases) {
    AnimationManifest read;
    std::string error;
    SCOPED_TRACE(c.text);
    // An empty expected error marks a text that must parse.
    if (*c.error == '\0') {
      // Two spaces: the value starts with a space, and differs from "50".
      ASSERT_TRUE(fogrender::parseManifestText(c.text, read, error)) << error;
      // The value keeps its leading space, so the parsed manifest no longer matches the sample.
      EXPECT_NE(fogrender::manifestMismatch(read, sample()), "");
      continue;
    }
    EXPECT_FALSE(fogrender::parseManifestText(c.text, read, error));
    // rfind at position 0 checks that the error begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

} // namespace
