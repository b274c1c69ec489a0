// What both programs do to the user's files and shell when something goes
// wrong: an old file is never lost or half replaced, planted links and
// device nodes are never written through or replaced, Ctrl-C leaves no
// temporary behind and exits 130, and every failure is told and fails the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "png_read.h"
#include "subprocess.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitInterrupted = 130;

class UserFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  std::string file(const std::string &name) const { return dir_.file(name); }

  ProcessResult viewer(const std::string &scriptText, std::vector<std::string> options = {}) {
    const std::string script = dir_.write("script.fvs", scriptText);
    std::vector<std::string> args = {FOG_VIEWER_PROGRAM, "--out", dir_.path().string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(script);
    return runProcess(args);
  }

  ProcessResult render(std::vector<std::string> args) const {
    args.insert(args.begin(), {FOG_RENDER_PROGRAM, "--out", dir_.path().string()});
    return runProcess(args);
  }

  // Every name in the folder tree, relative to it.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(dir_.path()))
      found.insert(fs::relative(entry.path(), dir_.path()).string());
    return found;
  }

  // A run under a file size limit of one 512-byte block: the programs ignore
  // SIGXFSZ themselves, so the write fails with EFBIG as on a full disk.
  ProcessResult underSizeLimit(const std::string &command) const {
    return runProcess({"/bin/sh", "-c", "ulimit -f 1; exec " + command});
  }

  TempDir dir_;
};

// A layer whose values are written long: two elevations of 1e308 make a fog
// file of about 700 bytes.
const char kLongValues[] =
    "MENU \"New Mist Layer...\" \"v.fog\" ;\n"
    "POPUP 1 \"Properties...\" ;\n"
    "FIELD 1 \"top\" \"1e308\" ;\n"
    "FIELD 1 \"bottom\" \"-1e308\" ;\n"
    "PRESS 1 \"Apply\" ;\n"
    "SAVE 1 ;\n";

const char kOldFog[] = "1.000000\n2.000000\n0.500000\n0.500000\n0.500000\n0.100000\n3.000000\n";

TEST_F(UserFiles, AFailedFogFileSaveLeavesTheOldFileWholeAndTheLayerModified) {
  dir_.write("v.fog", kOldFog);
  // The layer is made over the existing file's name; its save fails part way.
  dir_.write("script.fvs", kLongValues);
  const ProcessResult run =
      underSizeLimit(std::string("'") + FOG_VIEWER_PROGRAM + "' --no --out '" +
                     dir_.path().string() + "' '" + file("script.fvs") + "'");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("SAVE: the layer's file \"v.fog\" could not be written"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(TempDir::read(file("v.fog")), kOldFog);
  EXPECT_EQ(names(), (std::set<std::string>{"script.fvs", "v.fog"}));
  // Still modified: the close asks again.
  EXPECT_NE(run.err.find("Save Mist Layer v.fog?"), std::string::npos) << run.err;

  // Without an old file no half file is left.
  fs::remove(file("v.fog"));
  underSizeLimit(std::string("'") + FOG_VIEWER_PROGRAM + "' --no --out '" + dir_.path().string() +
                 "' '" + file("script.fvs") + "'");
  EXPECT_EQ(names(), (std::set<std::string>{"script.fvs"}));
}

TEST_F(UserFiles, FailedPictureAndTextWritesLeaveTheOldFileWhole) {
  struct Case {
    const char *name;
    std::string command;
  };
  const std::string viewer = std::string("'") + FOG_VIEWER_PROGRAM + "' --out '" +
                             dir_.path().string() + "' '" + file("script.fvs") + "'";
  const std::string render = std::string("'") + FOG_RENDER_PROGRAM + "' ";
  dir_.write("script.fvs", "RENDER \"view.png\" ;\n");
  const Case cases[] = {
      {"view.png", viewer},
      {"preview.png", render + "preview --size 64x64 -o '" + file("preview.png") + "'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write(c.name, "the old content");
    const ProcessResult run = underSizeLimit(c.command);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.name), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("libpng"), std::string::npos) << run.err;
    EXPECT_EQ(TempDir::read(file(c.name)), "the old content");
  }
  EXPECT_EQ(names(), (std::set<std::string>{"script.fvs", "view.png", "preview.png"}));
}

TEST_F(UserFiles, PlantedLinksAtTemporaryNamesAreNeverWrittenThrough) {
  dir_.write("victim.txt", "victim");
  // The names earlier versions wrote through; any name beside the target
  // must be safe, these are the ones known to an attacker.
  for (const char *planted :
       {"r.png.fogviewer-part", "p.png.partial", "d.txt.partial", "s.fvs.fogviewer-part"})
    fs::create_symlink(file("victim.txt"), file(planted));
  EXPECT_EQ(viewer("RENDER \"r.png\" ;\nWRITESESSION \"s.fvs\" ;\n").exitCode, 0);
  EXPECT_EQ(render({"preview", "--size", "16x16", "-o", file("p.png")}).exitCode, 0);
  EXPECT_EQ(render({"params", "-o", file("d.txt")}).exitCode, 0);
  EXPECT_EQ(TempDir::read(file("victim.txt")), "victim");
  EXPECT_TRUE(readPngRgb(file("r.png")).ok());
  EXPECT_TRUE(readPngRgb(file("p.png")).ok());
  EXPECT_NE(TempDir::read(file("s.fvs")).find("TERRAIN"), std::string::npos);
}

TEST_F(UserFiles, ALinkAtTheTargetIsFollowedAndTheOldPermissionsKept) {
  fs::create_directory(file("real"));
  struct Case {
    const char *link;
    std::vector<std::string> render; // empty: the fog file through the viewer
  };
  const Case cases[] = {
      {"p.png", {"preview", "--size", "16x16", "-o", file("p.png")}},
      {"d.txt", {"params", "-o", file("d.txt")}},
      {"v.fog", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.link);
    const std::string target = file(std::string("real/") + c.link);
    dir_.write(std::string("real/") + c.link, "old");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    fs::create_symlink(std::string("real/") + c.link, file(c.link));
    const ProcessResult run = c.render.empty()
                                  ? viewer("MENU \"New Mist Layer...\" \"v.fog\" ;\nSAVE 1 ;\n")
                                  : render(c.render);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(file(c.link)));
    EXPECT_NE(TempDir::read(target), "old");
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
  }
}

TEST_F(UserFiles, DeviceNodesAreWrittenInPlaceAndStayDevices) {
  // /dev/null and /dev/full as nodes of the test's own.
  const bool canMakeNodes = mknod(file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                            mknod(file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  if (!canMakeNodes) GTEST_SKIP() << "making device nodes needs privileges";
  struct Case {
    std::vector<std::string> renderArgs; // empty: the viewer's RENDER
    const char *node;
    int status;
  };
  const Case cases[] = {
      {{}, "null", 0},
      {{}, "full", 1},
      {{"preview", "--size", "16x16", "-o", file("null")}, "null", 0},
      {{"preview", "--size", "16x16", "-o", file("full")}, "full", 1},
      {{"params", "-o", file("full")}, "full", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.node) + (c.renderArgs.empty() ? " viewer" : " render"));
    const ProcessResult run = c.renderArgs.empty()
                                  ? viewer(std::string("RENDER \"") + c.node + "\" ;\n")
                                  : render(c.renderArgs);
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    if (c.status != 0) {
      EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    }
    struct stat status {};
    ASSERT_EQ(lstat(file(c.node).c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
  }
  EXPECT_EQ(names(), (std::set<std::string>{"null", "full", "script.fvs"}));

  // A folder at the name is refused with a clear reason.
  fs::create_directory(file("folder.png"));
  const ProcessResult folder = render({"preview", "--size", "16x16", "-o", file("folder.png")});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_NE(folder.err.find("it is a folder"), std::string::npos) << folder.err;
}

TEST_F(UserFiles, CtrlCOrTermInTheViewerRemovesTheTemporaryKeepsTheOldFile) {
  struct Case {
    int signal;
    int exitCode;
  };
  for (const Case c : {Case{SIGINT, kExitInterrupted}, Case{SIGTERM, 128 + SIGTERM}}) {
    SCOPED_TRACE(c.signal);
    dir_.write("old.png", "the old picture");
    // Large views, so that the signal lands while one is drawn or written.
    std::string script = "VIEW 2000 -500 1500 0 -20 2000 1500 ;\nRENDER \"first.png\" ;\n";
    for (int i = 0; i < 20; ++i) script += "RENDER \"old.png\" ;\n";
    Subprocess child(
        {FOG_VIEWER_PROGRAM, "--out", dir_.path().string(), dir_.write("s.fvs", script)});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForStdout("wrote "));
    child.sendSignal(c.signal);
    const ProcessResult result = child.finish();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    for (const std::string &name : names())
      EXPECT_TRUE(name == "s.fvs" || name == "first.png" || name == "old.png") << name;
    // Either the old file, or a whole picture written before the signal.
    const std::string old = TempDir::read(file("old.png"));
    EXPECT_TRUE(old == "the old picture" || readPngRgb(file("old.png")).ok());
  }
}

TEST_F(UserFiles, APipeWhoseReaderLeavesIsAToldFailure) {
  const std::string fifo = file("pipe.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // About 100 KiB of PNG, more than the pipe holds.
  Subprocess child({FOG_RENDER_PROGRAM, "preview", "--size", "512x512", "-o", fifo});
  ASSERT_TRUE(child.started());
  // As `head -c 100` reads it.
  const int reader = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  char head[100];
  size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = read(reader, head + got, sizeof head - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(reader);
  const ProcessResult result = child.finish();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("cannot write " + fifo + ": Broken pipe"), std::string::npos)
      << result.err;
}

TEST_F(UserFiles, CtrlCStopsAFogFileSaveWaitingForAFifosReader) {
  ASSERT_EQ(mkfifo(file("v.fog").c_str(), 0600), 0);
  Subprocess child({FOG_VIEWER_PROGRAM, "--no", "--out", dir_.path().string(),
                    dir_.write("s.fvs", "MENU \"New Mist Layer...\" \"v.fog\" ;\nSAVE 1 ;\n")});
  ASSERT_TRUE(child.started());
  // Until the save waits in the open of the FIFO.
  const std::string wchan = "/proc/" + std::to_string(child.pid()) + "/wchan";
  for (int tries = 0; tries < 1000 && TempDir::read(wchan) != "wait_for_partner"; ++tries)
    usleep(10000);
  child.sendSignal(SIGINT);
  // A child that ignores it would hang the test: it gets a moment, then is
  // killed and fails.
  bool ended = false;
  for (int tries = 0; tries < 500 && !ended; ++tries) {
    ended = TempDir::read("/proc/" + std::to_string(child.pid()) + "/stat").find(") Z") !=
            std::string::npos;
    if (!ended) usleep(10000);
  }
  if (!ended) child.sendSignal(SIGKILL);
  const ProcessResult result = child.finish();
  EXPECT_TRUE(ended) << "Ctrl-C did not stop the save";
  EXPECT_EQ(result.exitCode, kExitInterrupted) << result.err;
}

TEST_F(UserFiles, CtrlCWhileAPictureIsWrittenStopsTheWrite) {
  // The picture goes to a FIFO nobody reads: the writer blocks once the
  // pipe is full, in the middle of the PNG.
  const std::string fifo = file("pipe.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // A 512 x 512 preview is about 100 KiB of PNG, more than a pipe holds.
  Subprocess child({FOG_RENDER_PROGRAM, "preview", "--size", "512x512", "-o", fifo});
  ASSERT_TRUE(child.started());
  int queued = 0;
  // Bounded only so that a writer that never blocks cannot hang the test.
  for (int tries = 0; tries < 30000 && queued < 65536; ++tries) {
    ioctl(reader, FIONREAD, &queued);
    usleep(10000);
  }
  ASSERT_GE(queued, 65536) << "the writer never filled the pipe";
  child.sendSignal(SIGINT);
  // Reading now would let an unheeding writer finish; closing would break
  // its pipe. Give the stop a moment by draining once the child is done.
  const ProcessResult result = child.finish();
  close(reader);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, kExitInterrupted) << result.err;
  EXPECT_EQ(result.out.find("wrote"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("stopped by Ctrl-C"), std::string::npos) << result.err;
}

TEST_F(UserFiles, AStoppedAnimationNamesTheNewFramesAndACompleteOneTheStaleOnes) {
  const std::vector<std::string> six = {"animate", "--frames", "6", "--size", "16x12"};
  ASSERT_EQ(render(six).exitCode, 0);
  const std::string oldSheet = TempDir::read(file("animation_sheet.png"));

  // --abort-after is the preview's; an animation is stopped by a real
  // Ctrl-C after its first frame.
  Subprocess child({FOG_RENDER_PROGRAM, "--out", dir_.path().string(), "animate", "--frames",
                    "1000", "--size", "320x240"});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.waitForStdout("frame_001.png"));
  child.sendSignal(SIGINT);
  const ProcessResult stopped = child.finish();
  EXPECT_EQ(stopped.exitCode, kExitInterrupted) << stopped.err;
  EXPECT_NE(stopped.err.find("new in " + file("animation") + ": frame_000.png to frame_"),
            std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find(file("animation_sheet.png") + " and " + file("animation.webp") +
                             " were not written"),
            std::string::npos)
      << stopped.err;
  EXPECT_EQ(TempDir::read(file("animation_sheet.png")), oldSheet);

  // A complete, shorter run says which frames are not its own.
  const ProcessResult shorter = render({"animate", "--frames", "4", "--size", "16x12"});
  EXPECT_EQ(shorter.exitCode, 0) << shorter.err;
  EXPECT_NE(shorter.err.find("frames not of this animation (frame_000.png to frame_"),
            std::string::npos)
      << shorter.err;
  for (const std::string &name : names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(UserFiles, AFailedSaveAtCloseFailsTheRunAndNamesTheLayer) {
  const std::string longName(300, 'n');
  const ProcessResult run = viewer("MENU \"New Mist Layer...\" \"" + longName +
                                       ".fog\" ;\nPOPUP 1 \"Properties...\" ;\nFIELD 1 "
                                       "\"density\" \"0.3\" ;\nPRESS 1 \"Apply\" ;\n",
                                   {"--yes"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("the changes to layer \"" + longName.substr(0, 100)), std::string::npos)
      << run.err;
  // The label is quoted to a bounded length; the file is named whole.
  EXPECT_NE(run.err.find("\"... were not saved: cannot open " + longName + ".fog"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("File name too long"), std::string::npos) << run.err;
}

TEST_F(UserFiles, ScriptsThatCannotBeReadOrDoNotCheckStopBeforeAnythingRuns) {
  fs::create_directory(file("folder.fvs"));
  dir_.write("big.fvs", std::string((1 << 20) + 1, '#'));
  dir_.write("ok.fvs", "RENDER \"first.png\" ;\n");
  dir_.write("bad_count.fvs", "VIEW 1 2 ;\n");
  dir_.write("bad_kind.fvs", "LAYERVISIBLE 1 \"yes\" ;\n");
  dir_.write("bad_layer.fvs", "SAVE 0 ;\n");
  struct Case {
    const char *second;
    const char *message;
  };
  const Case cases[] = {
      {"folder.fvs", "cannot read the script "},
      {"big.fvs", "larger than 1048576 bytes"},
      {"missing.fvs", "No such file or directory"},
      {"bad_count.fvs", "bad_count.fvs:1: VIEW: wrong number of arguments (2)"},
      {"bad_kind.fvs", "bad_kind.fvs:1: LAYERVISIBLE: expected a number for argument 2"},
      {"bad_layer.fvs", "bad_layer.fvs:1: SAVE: a layer is named by its position"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.second);
    const ProcessResult run = runProcess({FOG_VIEWER_PROGRAM, "--no", "--out", dir_.path().string(),
                                          file("ok.fvs"), file(c.second)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(file("first.png")));
  }
}

TEST_F(UserFiles, EveryFailureIsToldOnceWithItsReason) {
  // fogrender's standard output on a full device.
  const ProcessResult full = runProcess(
      {"/bin/sh", "-c", std::string("exec '") + FOG_RENDER_PROGRAM + "' params > /dev/full"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err, "fogrender: cannot write the standard output: No space left on device\n");

  // A fog file that cannot be opened: the viewer's reason, told once.
  const ProcessResult missing = viewer("ADDFEATURELAYER \"Mist\" \"nope.fog\" ;\n");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  EXPECT_NE(missing.err.find("cannot open nope.fog"), std::string::npos) << missing.err;
}

// A huge name or number in a script is quoted in the error as a bounded,
// escaped prefix: the message stays one short line of text.
TEST_F(UserFiles, HugeTextsInAScriptAreQuotedBoundedAndEscaped) {
  const std::string huge(900000, 'n');
  const std::string cases[] = {
      "RENDER \"" + huge + "\xFF\" ;\n",
      "VIEW 1" + std::string(500000, '1') + "\xFF 0 0 0 0 10 10 ;\n",
      "RENDER \"" + std::string(10, 'n') + "\xFF\x1B[2J\" ;\n",
  };
  for (const std::string &script : cases) {
    SCOPED_TRACE(script.substr(0, 20));
    const ProcessResult run = viewer(script);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(run.err.size(), 1000u) << run.err.substr(0, 1000);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err.substr(0, 1000);
    EXPECT_TRUE(std::all_of(run.err.begin(), run.err.end(), [](char c) {
      return c == '\n' || (c >= 0x20 && c < 0x7F);
    })) << run.err.substr(0, 1000);
  }
}

TEST_F(UserFiles, CommandLineMistakesExitWith2InBothPrograms) {
  const std::vector<std::vector<std::string>> cases = {
      {FOG_VIEWER_PROGRAM, "--bogus"},
      {FOG_VIEWER_PROGRAM, "--yes", "--no"},
      {FOG_VIEWER_PROGRAM, "--earlier", "--plugin-dir", "x"},
      {FOG_VIEWER_PROGRAM, "--out"},
      {FOG_RENDER_PROGRAM, "--bogus"},
      {FOG_RENDER_PROGRAM, "scene", "--fov", "500"},
      {FOG_RENDER_PROGRAM, "scene", "--fov", "nan"},
      {FOG_RENDER_PROGRAM, "scene", "--fov", "-nan"},
  };
  for (const std::vector<std::string> &argv : cases) {
    SCOPED_TRACE(argv.back());
    const ProcessResult run = runProcess(argv, dir_.path().string());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_TRUE(names().empty());
}

} // namespace
