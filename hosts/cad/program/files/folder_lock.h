// folder_lock.h - one animation at a time in a frame folder: two runs into
// one folder would mix their frames, sheet and movie. Runs of ranges of one
// animation (--first-frame) share the folder with each other, as a render
// farm's do, but not with a whole animation; assemble reads the folder alone,
// so that it never puts together frames that a run is still writing. The
// lock is a file in the folder locked with flock, so the system releases it
// on every way out of the process (a crash and a kill included); the last
// run to end normally also removes the file.
#pragma once

#include <string>

namespace fogrender {

// What a run does in the frame folder.
enum class FolderUse {
  Animation, // renders a whole animation: alone
  Range,     // renders a range of frames: with other ranges
  Assembly,  // reads every frame to put them together: alone
};

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock &) = delete;
  FolderLock &operator=(const FolderLock &) = delete;

  // Takes the lock of `folder` for `use`; false, with a message naming a
  // run that holds it (or why it could not be taken) in `error`. For
  // assembly, a folder this run may not add the lock file to and that holds
  // none is read without one: no run holds it.
  bool take(const std::string &folder, FolderUse use, std::string &error);

 private:
  std::string path_;
  int fd_ = -1;
};

} // namespace fogrender
