// One animation rendered as ranges of frames by many fogrender runs and put
// together by "assemble": the same frames, sheet and movie as one run, and
// gaps, mismatched runs and changed frames refused by their numbers; no run
// writes into the folder while assemble reads it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "subprocess.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitInterrupted = 130;

class AnimationRangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    drifting_ = dir_.write("drifting.txt",
                           TempDir::read(FOG_SOURCE_DIR "/examples/materials/drifting_fog.txt"));
  }

  // fogrender with its output folder `out` (inside the test's folder).
  ProcessResult run(const std::string &out, std::vector<std::string> args) const {
    args.insert(args.begin(), {FOG_RENDER_PROGRAM, "--out", dir_.file(out)});
    return runProcess(args);
  }

  // The animation the tests share, or frames `first` to `first + count - 1`
  // of it (`first` -1: a whole one), with options of `changed` in place of
  // its own (an empty value leaves the option out).
  std::vector<std::string> animate(int first, int count,
                                   std::map<std::string, std::string> changed = {}) const {
    std::map<std::string, std::string> options = {
        {"-m", drifting_}, {"--size", "24x18"}, {"--step", "0.3"}, {"--jobs", "1"}};
    if (first >= 0) options["--first-frame"] = std::to_string(first);
    for (const auto &[name, value] : changed) options[name] = value;
    std::vector<std::string> args = {"animate", "--frames", std::to_string(count)};
    for (const auto &[name, value] : options)
      if (!value.empty()) args.insert(args.end(), {name, value});
    return args;
  }

  std::string read(const std::string &name) const { return TempDir::read(dir_.file(name)); }

  TempDir dir_;
  std::string drifting_;
};

// Four runs started by GNU parallel on this machine (-S :, as it would
// reach other machines), each rendering a quarter of the frames into one
// folder, then assembled: every frame, the sheet and the movie are the
// bytes of one run that renders all eight.
TEST_F(AnimationRangesTest, FourRangesFromGnuParallelAssembleToTheFilesOfOneRun) {
  const ProcessResult one = run("one", animate(-1, 8));
  ASSERT_EQ(one.exitCode, 0) << one.err;

  std::vector<std::string> job = {
      FOG_GNU_PARALLEL, "--will-cite",      "-S", ":", "--halt", "now,fail=1", FOG_RENDER_PROGRAM,
      "--out",          dir_.file("shared")};
  for (const std::string &arg : animate(-1, 2, {{"--first-frame", "{}"}})) job.push_back(arg);
  job.insert(job.end(), {":::", "0", "2", "4", "6"});
  const ProcessResult quarters = runProcess(job);
  ASSERT_EQ(quarters.exitCode, 0) << quarters.out << quarters.err;
  // The ranges make no sheet or movie of their own.
  EXPECT_FALSE(fs::exists(dir_.file("shared/animation_sheet.png")));
  EXPECT_FALSE(fs::exists(dir_.file("shared/animation.webp")));
  for (int k = 0; k < 8; ++k) {
    const std::string number = std::to_string(k);
    EXPECT_EQ(read("shared/animation/frame_00" + number + ".png"),
              read("one/animation/frame_0" + number + ".png"))
        << "frame " << k;
  }
  for (const char *manifest : {"frames_000-001.manifest", "frames_002-003.manifest",
                               "frames_004-005.manifest", "frames_006-007.manifest"})
    EXPECT_TRUE(fs::is_regular_file(dir_.file(std::string("shared/animation/") + manifest)))
        << manifest;

  const ProcessResult assembled = run("shared", {"assemble", "--frames", "8"});
  ASSERT_EQ(assembled.exitCode, 0) << assembled.err;
  EXPECT_NE(assembled.out.find("assembling 8 frames of drifting from 4 runs"), std::string::npos)
      << assembled.out;
  for (const char *name : {"animation_sheet.png", "animation.webp"}) {
    ASSERT_FALSE(read(std::string("one/") + name).empty()) << name;
    EXPECT_TRUE(read(std::string("shared/") + name) == read(std::string("one/") + name)) << name;
  }
  // A whole run's folder assembles to what the run made itself.
  const ProcessResult again = run(
      "one", {"assemble", "--sheet", dir_.file("sheet.png"), "--movie", dir_.file("movie.webp")});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(read("sheet.png") == read("one/animation_sheet.png"));
  EXPECT_TRUE(read("movie.webp") == read("one/animation.webp"));
}

// What assemble refuses, each in a folder of its own made by a few small
// runs: the message names the frames, and no sheet or movie is written.
TEST_F(AnimationRangesTest, GapsMismatchesAndChangedFramesAreRefusedByTheirNumbers) {
  struct Case {
    const char *name;
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> assembleExtra;
    const char *says;
    void (*change)(const fs::path &frames) = nullptr;
  };
  const std::vector<Case> cases = {
      {"gap",
       {animate(0, 2), animate(4, 2), animate(8, 1)},
       {},
       "rendered frames 2 to 3, 6 to 7 of the 9"},
      {"short of --frames", {animate(0, 3)}, {"--frames", "5"}, "rendered frames 3 to 4 of the 5"},
      {"past --frames",
       {animate(0, 3)},
       {"--frames", "2"},
       "frames 0 to 2 (frames_000-002.manifest) go past"},
      {"other step",
       {animate(0, 2), animate(2, 2, {{"--step", "0.25"}})},
       {},
       "frames 0 to 1 (frames_000-001.manifest) and frames 2 to 3 (frames_002-003.manifest) are "
       "not of one animation: their step differs (0.3 and 0.25)"},
      {"other size",
       {animate(0, 2), animate(2, 2, {{"--size", "20x18"}})},
       {},
       "their size differs (24x18 and 20x18)"},
      {"other material",
       {animate(0, 2), animate(2, 2, {{"-m", ""}})},
       {},
       "their material parameters differ"},
      {"changed frame",
       {animate(0, 4)},
       {},
       "frames 1, 3 in ",
       [](const fs::path &frames) {
         fs::copy_file(frames / "frame_000.png", frames / "frame_001.png",
                       fs::copy_options::overwrite_existing);
         fs::remove(frames / "frame_003.png");
       }},
      {"no manifest",
       {animate(0, 2)},
       {},
       "holds no manifest",
       [](const fs::path &frames) { fs::remove(frames / "frames_000-001.manifest"); }},
      {"cut manifest",
       {animate(0, 2)},
       {},
       "frames_000-001.manifest: the frames stop at 0 instead of 1",
       [](const fs::path &frames) {
         const fs::path manifest = frames / "frames_000-001.manifest";
         std::string text = TempDir::read(manifest.string());
         text.erase(text.rfind("frame 1 "));
         std::ofstream(manifest) << text;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = c.name;
    for (const auto &args : c.runs) {
      const ProcessResult made = run(out, args);
      ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    if (c.change != nullptr) c.change(dir_.file(out + "/animation"));
    std::vector<std::string> args = {"assemble"};
    args.insert(args.end(), c.assembleExtra.begin(), c.assembleExtra.end());
    const ProcessResult refused = run(out, args);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir_.file(out + "/animation_sheet.png")));
    EXPECT_FALSE(fs::exists(dir_.file(out + "/animation.webp")));
  }
}

// A run still writing into the frame folder, whole or a range, keeps
// assemble out, which names it; while assemble reads (held here at its
// sheet, a FIFO nobody reads), no range starts writing.
TEST_F(AnimationRangesTest, AssembleAndTheRunsWritingTheFolderNeverOverlap) {
  const ProcessResult made = run("out", animate(-1, 4));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string folder = dir_.file("out/animation");
  struct Case {
    const char *name;
    std::vector<std::string> writer;
    const char *started;
  };
  const Case cases[] = {
      {"a whole animation", animate(-1, 40, {{"--size", "400x300"}}), "rendering 40 frames"},
      {"a range", animate(0, 40, {{"--size", "400x300"}}), "rendering frames 0 to 39"},
  };
  const std::string sheet = dir_.file("sheet.png");
  const std::string movie = dir_.file("movie.webp");
  const std::vector<std::string> assembleArgs = {"assemble", "--sheet", sheet, "--movie", movie};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {FOG_RENDER_PROGRAM, "--out", dir_.file("out")};
    args.insert(args.end(), c.writer.begin(), c.writer.end());
    Subprocess writer(args);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(writer.waitForStdout(c.started));
    const ProcessResult refused = run("out", assembleArgs);
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find("another animation (process " + std::to_string(writer.pid()) +
                               ") is writing into " + folder + "; assemble once it has ended"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(sheet));
    EXPECT_FALSE(fs::exists(movie));
    writer.sendSignal(SIGINT);
    EXPECT_EQ(writer.finish().exitCode, kExitInterrupted);
  }

  // The stopped runs left frames of another size: one whole run again.
  ASSERT_EQ(run("out", animate(-1, 4)).exitCode, 0);
  ASSERT_EQ(mkfifo(sheet.c_str(), 0600), 0);
  std::vector<std::string> args = {FOG_RENDER_PROGRAM, "--out", dir_.file("out")};
  args.insert(args.end(), assembleArgs.begin(), assembleArgs.end());
  Subprocess assemble(args);
  ASSERT_TRUE(assemble.started());
  ASSERT_TRUE(assemble.waitForStdout("assembling 4 frames"));
  const ProcessResult range = run("out", animate(2, 2));
  EXPECT_EQ(range.exitCode, 1) << range.err;
  EXPECT_NE(range.err.find("fogrender assemble (process " + std::to_string(assemble.pid()) +
                           ") is reading " + folder),
            std::string::npos)
      << range.err;
  assemble.sendSignal(SIGINT);
  EXPECT_EQ(assemble.finish().exitCode, kExitInterrupted);
  EXPECT_FALSE(fs::exists(folder + "/.fogrender-animate.lock"));
  EXPECT_EQ(run("out", animate(2, 2)).exitCode, 0);
}

} // namespace
