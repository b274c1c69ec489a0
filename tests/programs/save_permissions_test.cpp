// Saves that never do what the plain write would refuse, for a picture of
// fogrender and a fog file the layer saves in fogviewer: read-only files and
// folders that take no new files as an unprivileged user, other users'
// files, set-id files and links planted in shared folders as root, and hard
// links kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "subprocess.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The same user id the setpriv arguments below switch to, so a file or folder chowned to kNobody
// belongs to the user the Who::Nobody runs act as.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// Put into every prepared file; a check that reads this back knows the save did not touch the
// file, and anything else means it was rewritten.
constexpr char kOld[] = "the old content";

// Picks whether write() wraps the program in setpriv to drop to kNobody, or runs it as the root
// the fixture requires.
enum class Who { Nobody, Root };

struct Writer {
  const char *what;
  // Only "p.png" is passed to a program; any other name gets the fogviewer run, whose script names
  // "v.fog" itself.
  const char *name; // the file it writes in the case's folder
};

// Every case in EachCaseTakesThePlainWritesOutcome and every other test runs once per entry here.
const Writer kWriters[] = {{"fogrender picture", "p.png"}, {"fogviewer fog file", "v.fog"}};

class SavePermissions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    // Skipped rather than failed, since chown, lchown and setpriv to another user all need root.
    if (geteuid() != 0) GTEST_SKIP() << "the cases need root, to act as root and as nobody";
    // Reachable by nobody, who runs some of the programs.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    // The fogviewer script that makes a new mist layer named v.fog and saves it; nobody runs it
    // too, hence the 0644 below.
    const std::string script = dir_.write("save.fvs",
                                          "MENU \"New Mist Layer...\" \"v.fog\" ;\n"
                                          "SAVE 1 ;\n");
    ASSERT_EQ(chmod(script.c_str(), 0644), 0);
  }

  // Why nobody cannot run the programs at all (a build inside a folder
  // closed to others, as mktemp's 0700); empty when nobody can.
  std::string whyNobodyCannotRun() const {
    // Each program is tried with --version as nobody; the first failure ends the loop, and its
    // standard error becomes the skip reason.
    for (const char *program : {FOG_RENDER_PROGRAM, FOG_VIEWER_PROGRAM}) {
      const ProcessResult run = runProcess({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups", "--", program, "--version"},
                                           dir_.path().string());
      if (run.exitCode != 0) return std::string(program) + ": " + run.err;
    }
    return {};
  }

  // Writes `writer`'s file into `folder`, as `who`.
  ProcessResult write(const Writer &writer, const std::string &folder, Who who) const {
    std::vector<std::string> argv;
    if (who == Who::Nobody)
      argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    // The program is chosen by comparing the name, so a writer with any name other than "p.png"
    // runs fogviewer.
    if (std::string(writer.name) == "p.png") {
      argv.insert(argv.end(), {FOG_RENDER_PROGRAM, "--out", folder, "preview", "--size", "16x16",
                               "-o", writer.name});
    } else {
      argv.insert(argv.end(), {FOG_VIEWER_PROGRAM, "--no", "--out", folder, dir_.file("save.fvs")});
    }
    // The folder is also the working directory, so anything a program writes relative to it lands
    // where namesIn() looks.
    return runProcess(argv, folder);
  }

  // A folder of the test's, with `mode` and owner.
  std::string folder(const std::string &name, mode_t mode, uid_t owner) const {
    const std::string path = dir_.file(name);
    fs::create_directory(path);
    // Root's folders get group 0 and the rest kNoGroup, the same pairing that ownedBy checks.
    EXPECT_EQ(chown(path.c_str(), owner, owner == 0 ? 0 : kNoGroup), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }

  // chmod comes after chown because on Linux chown clears set-id bits on a regular file, and the
  // 06755 case needs them kept.
  static std::string oldFile(const std::string &path, mode_t mode, uid_t owner) {
    { std::ofstream(path, std::ios::binary) << kOld; }
    EXPECT_EQ(chown(path.c_str(), owner, owner == 0 ? 0 : kNoGroup), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }

  static std::vector<std::string> namesIn(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // Sorted so that a comparison with an expected list does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
};

TEST_F(SavePermissions, EachCaseTakesThePlainWritesOutcome) {
  if (const std::string why = whyNobodyCannotRun(); !why.empty())
    GTEST_SKIP() << "nobody cannot run the programs from this build: " << why;
  struct Case {
    const char *what;
    Who who;
    mode_t folderMode;
    uid_t folderOwner;
    // Makes the old file (or not) in the folder; the path of the file.
    std::function<void(const std::string &file)> prepare;
    int exitCode;
    const char *message; // in standard error when not empty
    std::function<void(const std::string &file)> check;
  };
  // The check for cases where the save must fail: the old content is still there.
  const auto unchanged = [](const std::string &file) { EXPECT_EQ(TempDir::read(file), kOld); };
  // The check for cases where the save succeeds: new content, with owner, group and all twelve
  // mode bits (set-id and sticky included) as they were before the save.
  const auto ownedBy = [](uid_t owner, mode_t mode) {
    return [owner, mode](const std::string &file) {
      EXPECT_NE(TempDir::read(file), kOld);
      struct stat status {};
      ASSERT_EQ(stat(file.c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, owner);
      EXPECT_EQ(status.st_gid, owner == 0 ? 0 : kNoGroup);
      EXPECT_EQ(status.st_mode & 07777, mode);
    };
  };
  // A 0755 root-owned folder with Who::Nobody means nobody may not add names to it. Rewriting an
  // existing 0644 file of nobody's must still succeed and keep its owner, while a new file there
  // must fail with "takes no new files".
  const Case cases[] = {
      {"a read-only file", Who::Nobody, 0755, kNobody,
       [](const std::string &file) { oldFile(file, 0444, kNobody); }, 1, "Permission denied",
       unchanged},
      {"a writable file in a folder that takes no new files", Who::Nobody, 0755, 0,
       [](const std::string &file) { oldFile(file, 0644, kNobody); }, 0, "",
       ownedBy(kNobody, 0644)},
      {"a new file in a folder that takes no new files", Who::Nobody, 0755, 0,
       [](const std::string &) {}, 1, "takes no new files",
       [](const std::string &file) { EXPECT_FALSE(fs::exists(file)); }},
      {"another user's file in a shared writable folder", Who::Nobody, 0777, 0,
       [](const std::string &file) { oldFile(file, 0666, 0); }, 0, "", ownedBy(0, 0666)},
      {"root replacing another user's file", Who::Root, 0755, 0,
       [](const std::string &file) { oldFile(file, 0640, kNobody); }, 0, "",
       ownedBy(kNobody, 0640)},
      {"root replacing another user's set-id file", Who::Root, 0755, 0,
       [](const std::string &file) { oldFile(file, 06755, kNobody); }, 0, "",
       ownedBy(kNobody, 06755)},
  };
  // Gives each run its own folder: six cases times two writers make case0 through case11.
  int number = 0;
  for (const Case &c : cases) {
    for (const Writer &writer : kWriters) {
      SCOPED_TRACE(std::string(c.what) + ", " + writer.what);
      const std::string place =
          folder("case" + std::to_string(number++), c.folderMode, c.folderOwner);
      const std::string file = place + "/" + writer.name;
      // prepare makes the old file or leaves the folder empty before the run.
      c.prepare(file);
      const ProcessResult run = write(writer, place, c.who);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      if (c.message[0] != '\0') {
        // Told once, naming the file the user asked for.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(writer.name), std::string::npos) << run.err;
        // The message names the user's file; any temporary name must not leak into it.
        EXPECT_EQ(run.err.find(".tmp"), std::string::npos) << run.err;
      }
      c.check(file);
      // Nothing beside it: no temporary left.
      const std::vector<std::string> names = namesIn(place);
      // Every entry must be the writer's own file; an empty folder also passes, which the failing
      // new-file case relies on.
      for (const std::string &name : names) EXPECT_EQ(name, writer.name);
    }
  }
}

TEST_F(SavePermissions, HardLinksAllSeeTheNewContent) {
  for (const Writer &writer : kWriters) {
    SCOPED_TRACE(writer.what);
    const std::string place = folder(std::string("linked_") + writer.name, 0755, 0);
    const std::string file = oldFile(place + "/" + writer.name, 0644, 0);
    // A second name for the same file; it shows the new content only if the save rewrites that
    // file rather than giving the name a different one.
    ASSERT_EQ(link(file.c_str(), (place + "/second_name").c_str()), 0);
    const ProcessResult run = write(writer, place, Who::Root);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(TempDir::read(file), kOld);
    EXPECT_EQ(TempDir::read(place + "/second_name"), TempDir::read(file));
  }
}

TEST_F(SavePermissions, ALinkPlantedInASharedFolderIsNeverWrittenThrough) {
  for (const Writer &writer : kWriters) {
    SCOPED_TRACE(writer.what);
    // /tmp's kind of folder: sticky, world-writable, root's.
    const std::string shared = folder(std::string("shared_") + writer.name, 01777, 0);
    const std::string victim = oldFile(dir_.file(std::string("victim_") + writer.name), 0600, 0);
    const std::string planted = shared + "/" + writer.name;
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    // lchown changes the link's own owner, leaving the victim root's.
    ASSERT_EQ(lchown(planted.c_str(), kNobody, kNoGroup), 0);
    const ProcessResult run = write(writer, shared, Who::Root);
    // The save must fail, name the file, leave the victim and the link as they were, and add no
    // temporary name beside the link.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(writer.name), std::string::npos) << run.err;
    EXPECT_EQ(TempDir::read(victim), kOld);
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(namesIn(shared), std::vector<std::string>{writer.name});

    // The user's own link there is followed as before.
    ASSERT_EQ(lchown(planted.c_str(), 0, 0), 0);
    const ProcessResult own = write(writer, shared, Who::Root);
    EXPECT_EQ(own.exitCode, 0) << own.err;
    EXPECT_NE(TempDir::read(victim), kOld);
  }
}

// assemble reads a frame folder it may not add its lock file to: freely
// when no run holds the folder, and not while one still writes there.
TEST_F(SavePermissions, AssembleReadsAFolderItMayNotWriteInto) {
  if (const std::string why = whyNobodyCannotRun(); !why.empty())
    GTEST_SKIP() << "nobody cannot run the programs from this build: " << why;
  const std::string root = folder("root_out", 0755, 0);
  const std::string frames = root + "/animation";
  const std::vector<std::string> animate = {FOG_RENDER_PROGRAM, "--out", root,     "animate",
                                            "--frames",         "4",     "--size", "16x12",
                                            "--jobs",           "1"};
  // Renders four frames into root/animation as root; its animation_sheet.png is the reference for
  // the sheet assemble makes below.
  ASSERT_EQ(runProcess(animate).exitCode, 0);
  // Owned by nobody, so assemble's outputs can go here while the frames folder stays root's.
  const std::string own = folder("nobody_out", 0755, kNobody);
  const std::vector<std::string> assemble = {"/usr/bin/setpriv",
                                             "--reuid=65534",
                                             "--regid=65534",
                                             "--clear-groups",
                                             "--",
                                             FOG_RENDER_PROGRAM,
                                             "--out",
                                             own,
                                             "assemble",
                                             "--frames-dir",
                                             frames,
                                             "--sheet",
                                             own + "/sheet.png",
                                             "--movie",
                                             own + "/movie.webp"};
  const ProcessResult free = runProcess(assemble);
  EXPECT_EQ(free.exitCode, 0) << free.err;
  // Byte-for-byte equal to the sheet animate made from the same frames.
  EXPECT_EQ(TempDir::read(own + "/sheet.png"), TempDir::read(root + "/animation_sheet.png"));

  std::vector<std::string> longer = animate;
  // Indexes 5 and 7 hold the --frames and --size values; forty larger frames keep the render busy
  // in the frames folder while assemble runs.
  longer[5] = "40";
  longer[7] = "400x300";
  Subprocess writer(longer);
  ASSERT_TRUE(writer.started());
  // Waiting for this line means the run already holds the folder when assemble starts.
  ASSERT_TRUE(writer.waitForStdout("rendering 40 frames"));
  const ProcessResult held = runProcess(assemble);
  EXPECT_EQ(held.exitCode, 1) << held.err;
  // The refusal names the process id of the running render and the folder it writes into.
  EXPECT_NE(held.err.find("another animation (process " + std::to_string(writer.pid()) +
                          ") is writing into " + frames),
            std::string::npos)
      << held.err;
  // Ends the held render with Ctrl-C, and finish() waits for it before the test's folder goes.
  writer.sendSignal(SIGINT);
  writer.finish();
}

} // namespace
